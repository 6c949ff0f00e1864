// SPDX-License-Identifier: AGPL-3.0-or-later
#include "workflow/OfficeJob.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <vector>

#include "office/PrintedPdf.h"
#include "office/printing/PrintToPostScript.h"
#include "platform/TempFiles.h"

namespace pq {

namespace fs = std::filesystem;

namespace {

constexpr char kPartPrefix[] = ".pqpart";

}  // namespace

TOfficeJobFolder::TOfficeJobFolder()
    : FFolder(platform::NewOwnedFolder(platform::TempFolder(), "pqjob")),
      // A fixed name: the document's own may be no text LibreOffice can write.
      FPostScriptFile(FFolder + "/document.ps"),
      FCleanup(FFolder) {}

TOfficeJobFolder::~TOfficeJobFolder() { platform::RemoveFolder(FFolder); }

bool IsPrintedPostScript(const std::string& File) {
  // Mark blocks may stand in front of the job's own procedures.
  const std::string procedures = PrintedPdfProcedures();
  std::ifstream in(File, std::ios::binary);
  std::string window;
  std::vector<char> buf(1 << 16);
  for (std::size_t read = 0; in && read < (std::size_t{64} << 20); read += buf.size()) {
    in.read(buf.data(), static_cast<std::streamsize>(buf.size()));
    window.append(buf.data(), static_cast<std::size_t>(in.gcount()));
    if (window.find(procedures) != std::string::npos) return true;
    if (window.size() > procedures.size()) window.erase(0, window.size() - procedures.size());
  }
  return false;
}

std::string KeepPostScript(const std::string& Printed, const std::string& DocumentFile,
                           bool Interactive, IRunFeedback& Feedback) {
  const std::string Target = PostScriptFileName(DocumentFile);
  fs::path Folder = fs::path(Target).parent_path();
  if (Folder.empty()) Folder = ".";
  struct stat st {};
  const int Mode =
      ::stat(DocumentFile.c_str(), &st) == 0 ? static_cast<int>(st.st_mode & 0666) : 0600;
  std::string Partial;
  try {
    // An owned name, free again for the copy, which is made exclusively.
    Partial = platform::NewOwnedFile(Folder.string(), kPartPrefix);
    std::remove(Partial.c_str());
  } catch (const std::system_error& E) {
    Feedback.ShowError("Could not write the PostScript file " + Target + ": " + E.code().message());
    return {};
  }
  if (!platform::CopyToNewFile(Printed, Partial)) {
    Feedback.ShowError("Could not write the PostScript file " + Target);
    return {};
  }

  std::error_code Error;
  const bool Exists = fs::exists(fs::symlink_status(Target, Error));
  if (Exists && (IsPrintedPostScript(Target) ||
                 (Interactive &&
                  Feedback.AskYesNo("The PostScript file:\n\r" + Target +
                                    "\n\ralready exists.\n\r" + "Do you want to overwrite it?")))) {
    // Only a regular file is replaced: a link would be replaced, not followed.
    if (const int Err = platform::CommitFile(Partial, Target, true, Mode); Err == 0) return Target;
  }
  for (int Number = 1; Number < 1000; ++Number) {
    const std::string Name = Number == 1 ? Target : platform::NumberedName(Target, Number);
    int Err = platform::CommitFile(Partial, Name, false, Mode);
    // An earlier run's copy under a numbered name is replaced, not piled on.
    if (Err == EEXIST && Number > 1 && IsPrintedPostScript(Name))
      Err = platform::CommitFile(Partial, Name, true, Mode);
    if (Err == 0) {
      if (Name != Target)
        Feedback.ShowError("The file " + Target +
                           " is not a PostScript file of this program and was left as it is; "
                           "the PostScript file was kept as " +
                           Name);
      return Name;
    }
    if (Err != EEXIST) {
      std::remove(Partial.c_str());
      Feedback.ShowError("Could not write the PostScript file " + Name + ": " +
                         std::generic_category().message(Err));
      return {};
    }
  }
  std::remove(Partial.c_str());
  Feedback.ShowError("Could not write the PostScript file " + Target + ": no free name");
  return {};
}

}  // namespace pq
