// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once
// The passwords of an encrypted PDF, asked for when a run starts and kept in
// memory only while the window is open: never in a settings file.
#include <functional>
#include <optional>
#include <string>

class QWidget;

namespace pq {

struct TPdfPasswords {
  std::string User;   // empty: the PDF opens without one
  std::string Owner;  // empty: one is made at random
};

// Both fields masked; none when the user cancels.
std::optional<TPdfPasswords> AskPdfPasswords(QWidget* Parent);

// Tests answer here instead of a dialog; empty: the dialog.
using TPasswordPromptHook = std::function<std::optional<TPdfPasswords>()>;
void SetPasswordPromptHook(TPasswordPromptHook Hook);

}  // namespace pq
