// SPDX-License-Identifier: AGPL-3.0-or-later
#include "app/PasswordPrompt.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <utility>

namespace pq {

namespace {

// Asks for the two passwords of an encrypted PDF, either through a replaceable function or in a
// modal dialog. The function lives in a static local that is made on first use and stays empty
// until SetPasswordPromptHook fills it; AskPdfPasswords looks there before it builds any widget.
TPasswordPromptHook& Hook() {
  static TPasswordPromptHook hook;
  return hook;
}

QLineEdit* MaskedField(const char* Name) {
  auto* Edit = new QLineEdit;
  Edit->setObjectName(QLatin1String(Name));
  Edit->setEchoMode(QLineEdit::Password);
  return Edit;
}

}  // namespace

void SetPasswordPromptHook(TPasswordPromptHook H) { Hook() = std::move(H); }

std::optional<TPdfPasswords> AskPdfPasswords(QWidget* Parent) {
  // The first call fetches the stored function, the second runs it; its answer, including none, is
  // passed on as it is.
  if (Hook()) return Hook()();
  QDialog Dialog(Parent);
  Dialog.setObjectName(QStringLiteral("PasswordDlg"));
  Dialog.setWindowTitle(QStringLiteral("Passwords of the PDF"));
  auto* Column = new QVBoxLayout(&Dialog);
  auto* Note = new QLabel(QStringLiteral(
      "The PDF is encrypted. The passwords are kept only while this window is open."));
  Note->setWordWrap(true);
  Column->addWidget(Note);
  auto* Form = new QFormLayout;
  QLineEdit* User = MaskedField("EditUserPassword");
  QLineEdit* Owner = MaskedField("EditOwnerPassword");
  // addRow makes the label and sets the field as its buddy, so Alt+O and Alt+P reach the fields.
  Form->addRow(QStringLiteral("Password to &open (may be empty):"), User);
  Form->addRow(QStringLiteral("Owner &password (empty: made at random):"), Owner);
  Column->addLayout(Form);
  auto* Buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  QObject::connect(Buttons, &QDialogButtonBox::accepted, &Dialog, &QDialog::accept);
  QObject::connect(Buttons, &QDialogButtonBox::rejected, &Dialog, &QDialog::reject);
  Column->addWidget(Buttons);
  // Cancel, Escape and closing the window all end here with no value. OK with both fields empty is
  // different: it returns two empty strings.
  if (Dialog.exec() != QDialog::Accepted) return std::nullopt;
  // The texts are copied as UTF-8 before the dialog, which lives on the stack, destroys its
  // fields.
  return TPdfPasswords{User->text().toStdString(), Owner->text().toStdString()};
}

}  // namespace pq
