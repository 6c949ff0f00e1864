// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once
// What happens to a PDF after Ghostscript wrote it and before it takes the
// place of an older one: the archive standard's checks, protection with
// passwords, and linearization for fast web view. Done with the qpdf library
// on the unfinished file itself, so nothing new is made beside the user's PDF.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/JobOptions.h"

namespace pq {

// "PDF/A-2b".
std::string PdfAName(TPdfA Level);

// AES-256 encryption (revision 6) and what a reader without the owner password
// may do.
struct TPdfProtection {
  std::string UserPassword;   // empty: the PDF opens without one
  std::string OwnerPassword;  // empty: a random one is made
  // Files the passwords are read from when set (platform::ReadSecretFile).
  std::string UserPasswordFile, OwnerPasswordFile;
  bool AllowPrint = true;
  bool AllowCopy = true;
  bool AllowChange = true;
  bool AllowComments = true;
  bool AllowForms = true;
  bool operator==(const TPdfProtection&) const = default;
};

struct TPdfFinishing {
  TPdfA PdfA = TPdfA::paNone;
  std::optional<TPdfProtection> Protection;
  bool Linearize = false;
  bool operator==(const TPdfFinishing&) const = default;
  bool Empty() const { return PdfA == TPdfA::paNone && !Protection && !Linearize; }
};

// The finishing the job options ask for; Passwords (the window's, kept in
// memory) stand in for the password files when given.
TPdfFinishing FinishingOf(const TJobOptions& Options, const TPdfProtection* Passwords = nullptr);

// Empty when the finishing can be done; else why not.
std::string FinishingRefusal(const TPdfFinishing& Finishing);

// The switches and prologue lines a PDF/A job adds after the job options: the
// level, the colour conversion to the colour model, every font embedded, and
// the output intent with the model's ICC profile from Ghostscript's own
// profiles folder (IccFolder).
std::vector<std::string> PdfASwitches(TPdfA Level, TColorModel Model);
std::string PdfAPrologue(TColorModel Model, const std::string& IccFolder);
// Ghostscript's ICC profiles beside its library's resources; empty when none is found.
std::string GhostscriptIccFolder();

// The rules of Level the PDF in File breaks, each as "rule: detail"; empty
// when it keeps them all.
std::vector<std::string> PdfAProblems(const std::string& File, TPdfA Level);

// The passwords of Protection read from its files, and a random owner
// password when it has none (Made tells). Raises platform::SecretFileError.
TPdfProtection ResolvedProtection(const TPdfProtection& Protection, bool& Made);

// Checks and rewrites the PDF open as Fd (read and written through
// /proc/self/fd, replaced in place). Empty on success; else what is wrong.
std::string FinishPdf(int Fd, const TPdfFinishing& Finishing);

// A new random owner password (for permissions given without one).
std::string RandomPassword();

}  // namespace pq
