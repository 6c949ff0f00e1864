// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once
// What a conversion run tells the user and asks: the window shows boxes, a status
// line, a progress bar and a wait cursor; an unattended run writes to standard error.
#include <string>

namespace pq {

class IRunFeedback {
 public:
  virtual ~IRunFeedback() = default;
  virtual void ShowError(const std::string& Text) = 0;
  // Yes or No, Yes being the default answer.
  virtual bool AskYesNo(const std::string& Text) = 0;
  virtual void ShowStatus(const std::string& Text) = 0;
  virtual void ShowProgress(const std::string& Text, int Maximum) = 0;
  // Lets waiting work (window messages) run.
  virtual void ProcessMessages() = 0;
  // Ghostscript's messages of the run start afresh.
  virtual void ClearMessages() = 0;
};

}  // namespace pq
