// SPDX-License-Identifier: AGPL-3.0-or-later
#include "app/MessageBox.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMessageBox>

#include <atomic>
#include <cstdio>
#include <mutex>
#include <optional>
#include <stdexcept>
#include "Product.h"

namespace pq {

namespace {

// Shows message boxes, or answers for them where nobody can. Run serves the blocking boxes: it
// asks an installed hook first, then takes the default if boxes are suppressed, and otherwise
// shows the box and waits. AskYesNoOpen is the one that does not wait and hands its answer to a
// callback. The unattended flag and the hook are shared by the whole process, the flag as an
// atomic and the hook behind a mutex.
std::atomic<bool> GUnattended{false};

// Both statics are made on first use, so a hook can be set even while other globals are still
// being initialised.
std::mutex& HookMutex() {
  static std::mutex M;
  return M;
}

TMessageBoxHook& HookSlot() {
  static TMessageBoxHook Hook;
  return Hook;
}

void WriteToStderr(const QString& Text) {
  const QByteArray Bytes = Text.toUtf8();
  std::fwrite(Bytes.constData(), 1, static_cast<std::size_t>(Bytes.size()), stderr);
  // A line end is added only where the text has none, so each message ends its own line.
  if (!Bytes.endsWith('\n')) std::fputc('\n', stderr);
  std::fflush(stderr);
}

QMessageBox::StandardButton ToButton(TMsgAnswer Answer) {
  switch (Answer) {
    case TMsgAnswer::maYes:
      return QMessageBox::Yes;
    case TMsgAnswer::maNo:
      return QMessageBox::No;
    case TMsgAnswer::maCancel:
      return QMessageBox::Cancel;
    case TMsgAnswer::maIgnore:
      return QMessageBox::Ignore;
    // OK leaves the switch for the shared return, which also covers a value outside the
    // enumeration.
    case TMsgAnswer::maOK:
      break;
  }
  return QMessageBox::Ok;
}

TMsgAnswer FromButton(int Button, TMsgAnswer Default) {
  switch (Button) {
    case QMessageBox::Yes:
      return TMsgAnswer::maYes;
    case QMessageBox::No:
      return TMsgAnswer::maNo;
    case QMessageBox::Cancel:
      return TMsgAnswer::maCancel;
    case QMessageBox::Ok:
      return TMsgAnswer::maOK;
    case QMessageBox::Ignore:
      return TMsgAnswer::maIgnore;
    // A result that is none of the five buttons counts as the caller's default.
    default:
      return Default;
  }
}

void SetUpBox(QMessageBox& Box, TMsgKind Kind, const QString& Text,
              QMessageBox::StandardButton Focus) {
  Box.setWindowTitle(QApplication::applicationName().isEmpty() ? QString::fromUtf8(kProductName)
                                                               : QApplication::applicationName());
  Box.setText(Text);
  switch (Kind) {
    case TMsgKind::mkError:
      Box.setIcon(QMessageBox::Critical);
      Box.setStandardButtons(QMessageBox::Ok);
      break;
    case TMsgKind::mkInformation:
      Box.setIcon(QMessageBox::Information);
      Box.setStandardButtons(QMessageBox::Ok);
      break;
    case TMsgKind::mkYesNo:
      Box.setIcon(QMessageBox::Question);
      Box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
      break;
    case TMsgKind::mkYesNoCancel:
      Box.setIcon(QMessageBox::Question);
      Box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
      break;
    case TMsgKind::mkOKCancelIgnore:
      Box.setIcon(QMessageBox::Warning);
      Box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel | QMessageBox::Ignore);
      Box.setEscapeButton(QMessageBox::Cancel);
      break;
  }
  // Comes after setStandardButtons, because Qt looks the button up among those the box already
  // has.
  Box.setDefaultButton(Focus);
}

// Shows one box, or takes its default where nothing may block.
// Default is the answer where nothing may block, and the focused button unless
// Focus names another.
TMsgAnswer Run(QWidget* Parent, TMsgKind Kind, const QString& Text, TMsgAnswer Default,
               std::optional<TMsgAnswer> Focus = std::nullopt) {
  // The hook is copied under the lock and called after it is released. A hook that opens another
  // box or sets a new hook would otherwise block on the same mutex.
  TMessageBoxHook Hook;
  {
    std::lock_guard<std::mutex> Lock(HookMutex());
    Hook = HookSlot();
  }
  const bool Suppressed = MessageBoxesSuppressed();
  // Written before the hook is asked, so a suppressed run logs the text whoever answers.
  if (Suppressed) WriteToStderr(Text);
  if (Hook) return Hook(Kind, Text);
  if (Suppressed) return Default;

  QMessageBox Box(Parent);
  SetUpBox(Box, Kind, Text, ToButton(Focus.value_or(Default)));
  return FromButton(Box.exec(), Default);
}

}  // namespace

void SetUnattended(bool Value) { GUnattended = Value; }
bool Unattended() { return GUnattended; }

bool MessageBoxesSuppressed() {
  if (GUnattended) return true;
  // Widgets need a QApplication. A plain QCoreApplication, or none at all, therefore counts as
  // having no display, and the platform name is not asked for.
  if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) return true;
  const QString Platform = QGuiApplication::platformName();
  return Platform == QLatin1String("offscreen") || Platform == QLatin1String("minimal");
}

void SetMessageBoxHook(TMessageBoxHook Hook) {
  std::lock_guard<std::mutex> Lock(HookMutex());
  // An empty function removes the hook.
  HookSlot() = std::move(Hook);
}

void ShowErrorBox(QWidget* Parent, const QString& Text) {
  Run(Parent, TMsgKind::mkError, Text, TMsgAnswer::maOK);
}

void ShowInfoBox(QWidget* Parent, const QString& Text) {
  Run(Parent, TMsgKind::mkInformation, Text, TMsgAnswer::maOK);
}

TMsgAnswer AskYesNo(QWidget* Parent, const QString& Text, TMsgAnswer Default) {
  // The box has only Yes and No, so a default such as maCancel becomes Yes.
  if (Default != TMsgAnswer::maNo) Default = TMsgAnswer::maYes;
  return Run(Parent, TMsgKind::mkYesNo, Text, Default);
}

TMsgAnswer AskYesNoCancel(QWidget* Parent, const QString& Text, TMsgAnswer Default) {
  // This box has no OK button to focus, so OK becomes Yes.
  if (Default == TMsgAnswer::maOK) Default = TMsgAnswer::maYes;
  return Run(Parent, TMsgKind::mkYesNoCancel, Text, Default);
}

QMessageBox* AskYesNoOpen(QWidget* Parent, const QString& Text, TMsgAnswer Default,
                          std::function<void(TMsgAnswer)> Answered) {
  if (Default != TMsgAnswer::maNo) Default = TMsgAnswer::maYes;
  TMessageBoxHook Hook;
  {
    std::lock_guard<std::mutex> Lock(HookMutex());
    Hook = HookSlot();
  }
  // This box blocks nothing, so a display without anybody at it may show it too;
  // only an unattended run takes the default at once.
  const bool Unanswerable =
      GUnattended || qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr;
  if (Hook || Unanswerable) {
    if (MessageBoxesSuppressed()) WriteToStderr(Text);
    // Answered runs before this function returns, so the caller must be ready for it before the
    // call. It must not be empty, as calling an empty std::function throws.
    Answered(Hook ? Hook(TMsgKind::mkYesNo, Text) : Default);
    return nullptr;
  }
  auto* Box = new QMessageBox(Parent);
  // The box deletes itself once closed, so the returned pointer must not be used after the answer
  // has come.
  Box->setAttribute(Qt::WA_DeleteOnClose);
  Box->setWindowModality(Qt::WindowModal);
  SetUpBox(*Box, TMsgKind::mkYesNo, Text, ToButton(Default));
  QObject::connect(Box, &QMessageBox::finished, Box,
                   [Answered = std::move(Answered), Default](int Result) {
                     Answered(FromButton(Result, Default));
                   });
  // Returns at once; the answer arrives later through the event loop.
  Box->open();
  return Box;
}

void WithdrawQuestion(QMessageBox* Box) {
  if (Box == nullptr) return;
  // Unanswered: nothing is told.
  Box->blockSignals(true);
  Box->hide();
  // Deleted from the event loop, so a handler of the box that is still running does not lose it.
  Box->deleteLater();
}

TMsgAnswer AskOKCancelIgnore(QWidget* Parent, const QString& Text) {
  // The default and the focus differ here: with nobody there the work goes on, while a user who
  // presses Enter answers OK.
  return Run(Parent, TMsgKind::mkOKCancelIgnore, Text, TMsgAnswer::maIgnore, TMsgAnswer::maOK);
}

void ShowException(QWidget* Parent, std::exception_ptr Error) {
  QString Text;
  try {
    // Rethrowing is the way to reach the exception's type. A null pointer skips it and gets the
    // "Unknown error" text on the next line.
    if (Error) std::rethrow_exception(Error);
    Text = QStringLiteral("Unknown error");
  } catch (const std::exception& E) {
    Text = QString::fromUtf8(E.what());
  } catch (...) {
    Text = QStringLiteral("Unknown error");
  }
  ShowErrorBox(Parent, Text);
}

}  // namespace pq
