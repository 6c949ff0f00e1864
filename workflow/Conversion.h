// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once
// The steps of "Create PDF" once the file and Ghostscript are checked: the question
// about an existing PDF, the route by version code, the run and the replacement of
// the old PDF.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/DocumentMode.h"
#include "platform/ProcessStart.h"
#include "platform/SystemInfo.h"
#include "settings/Settings.h"
#include "workflow/RunFeedback.h"
#include "workflow/Workflow.h"

namespace pq {

class TPostScriptToPDF;

// The system's own unless a caller (a test) puts others in; never null.
struct TConversionServices {
  platform::ISystemInfo* SystemFacts = &platform::SystemInfo();
  platform::IProcessStarter* ProcessStarter = &platform::SystemProcessStarter();
  TBatchWaits BatchWaits;
  // Runs the converter's Execute once its settings are copied (the window runs it
  // on a thread of its own); empty: Execute on this thread.
  std::function<bool(TPostScriptToPDF& Converter)> ExecuteConverter;
};

// Why a PDF cannot be written under PDFFile, found without writing: no name, a
// folder of that name, a folder that does not exist. Empty when none is seen.
std::string TargetProblem(const std::string& PDFFile);

// The checks before any work: a target that cannot be written is said, and an
// interactive run asks before an existing PDF is replaced. False: nothing to do.
bool ReadyToConvert(const std::string& PDFFile, bool Interactive, IRunFeedback& Feedback);

// What Ghostscript converts: PostScriptFile, or Inputs in their order when
// there are any (PostScriptFile then names the job in messages).
struct TConversionInput {
  std::string PostScriptFile;
  std::vector<std::string> Inputs;
};

// Converts Input into PDFFile on the route of the system's version code, the
// old PDF replaced in one step; true when the new PDF is there.
bool ConvertInput(const TSettings& Settings, TDocumentMode Mode, const TConversionInput& Input,
                  const std::string& PDFFile, TPostScriptToPDF& Converter, IRunFeedback& Feedback,
                  const TConversionServices& Services);

// Converts a PostScript file: true when a new PDF is left under PDFFile.
// Interactive runs ask before an existing PDF is replaced. Settings.GhostDir
// is the Ghostscript folder.
bool RunConversion(const TSettings& Settings, TDocumentMode Mode, const std::string& FileName,
                   const std::string& PDFFile, bool Interactive, TPostScriptToPDF& Converter,
                   IRunFeedback& Feedback, const TConversionServices& Services);

// The converter's message as one entry of the run's message list: every line
// break as "\n", without a last one.
std::string MessageEntry(const std::string& Buffer);

}  // namespace pq
