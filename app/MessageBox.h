// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once
// The one place the application asks the user something or reports an error.
// In an unattended run (files named on the command line) or without a display,
// nothing may block: the text goes to standard error and the box's default answer
// is taken instead.
#include <QString>

#include <cstdint>
#include <exception>
#include <functional>
#include <utility>

class QMessageBox;
class QWidget;

namespace pq {

enum class TMsgKind : std::uint8_t {
  mkError,
  mkInformation,
  mkYesNo,
  mkYesNoCancel,
  mkOKCancelIgnore
};
enum class TMsgAnswer : std::uint8_t { maOK, maYes, maNo, maCancel, maIgnore };

// Process-wide flag set by the command line before an unattended conversion.
void SetUnattended(bool Value);
bool Unattended();
// True when boxes must not be shown: the flag is set, or Qt runs without a real
// display (offscreen or minimal platform, or no application object).
bool MessageBoxesSuppressed();

// Tests script the answers: when a hook is installed, every box calls it instead
// of showing itself (the text still goes to standard error when suppressed).
using TMessageBoxHook = std::function<TMsgAnswer(TMsgKind Kind, const QString& Text)>;
void SetMessageBoxHook(TMessageBoxHook Hook);

// Error icon with OK.
void ShowErrorBox(QWidget* Parent, const QString& Text);
// Information icon with OK.
void ShowInfoBox(QWidget* Parent, const QString& Text);
// Confirmation with Yes and No; Default is the focused button and the unattended answer.
TMsgAnswer AskYesNo(QWidget* Parent, const QString& Text, TMsgAnswer Default = TMsgAnswer::maYes);
// Confirmation with Yes, No and Cancel.
TMsgAnswer AskYesNoCancel(QWidget* Parent, const QString& Text,
                          TMsgAnswer Default = TMsgAnswer::maYes);
// Yes and No that leave the window working meanwhile: Answered gets the answer
// when the user gives it. The box is returned for WithdrawQuestion; none is
// returned when the answer came at once (a test's hook, or an unattended run,
// which takes Default).
QMessageBox* AskYesNoOpen(QWidget* Parent, const QString& Text, TMsgAnswer Default,
                          std::function<void(TMsgAnswer)> Answered);
// Takes an open question away unanswered (a null box is fine).
void WithdrawQuestion(QMessageBox* Box);
// Warning icon with OK (focused), Cancel and Ignore; a box closed otherwise
// answers Cancel, and nobody to answer means Ignore.
TMsgAnswer AskOKCancelIgnore(QWidget* Parent, const QString& Text);

// The application's standard error message box for what escapes a handler:
// the exception's text in an error box.
void ShowException(QWidget* Parent, std::exception_ptr Error);

// Wraps a handler so that an exception it throws ends the handler and is shown by
// ShowException instead of travelling through Qt's event loop. Use it for every
// connection to a handler that may throw:
//   connect(Btn, &QPushButton::clicked, this, Guarded(this, [this] { Handler(); }));
// The handler takes no arguments (Qt drops the signal's arguments).
template <class F>
auto Guarded(QWidget* Parent, F Handler) {
  return [Parent, Handler = std::move(Handler)]() {
    try {
      Handler();
    } catch (...) {
      ShowException(Parent, std::current_exception());
    }
  };
}

}  // namespace pq
