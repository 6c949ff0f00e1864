// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once
// The files of a print job as its user sees them: the PDF's name from the job's
// title, the output folder, the PDF put there without replacing anything, and
// the line per job in the print log. Plain C++ on libc: the backend links it.
#include <sys/types.h>

#include <string>
#include <string_view>

namespace pq::backend {

// The longest name (in bytes, without " (n).pdf") a PDF of a job gets; with the
// counter and extension it stays well inside a file name's 255 bytes.
inline constexpr std::size_t kMaxNameBytes = 200;

// The title as valid UTF-8: each byte that starts no valid sequence becomes U+FFFD.
std::string ValidUtf8(std::string_view Title);

// The PDF's file name (without ".pdf") for a job title: path separators, control
// characters and bytes that are no UTF-8 become "_", leading dots too; blanks at
// either end go, as does the extension of a document kind that the title ends
// in (".pdf", ".ps", ".odt", ".docx", ".txt", ".png", ...); the rest is cut
// to kMaxNameBytes at a character boundary. An empty result is "Print job".
std::string PdfNameForTitle(std::string_view Title);

// The n-th name tried for a PDF: "Name.pdf", then "Name (2).pdf", ...
std::string NumberedPdfName(const std::string& Name, int N);

// The output folder a settings value names: empty is ~/PDF; "~" and "~/..." are
// in Home; a relative name is taken inside Home.
std::string OutputFolderFor(const std::string& Setting, const std::string& Home);

struct TPlaced {
  std::string Path;      // where the PDF went; empty when it did not
  std::string Error;     // why not
  bool Refused = false;  // the folder refuses the PDF for good: trying again cannot help
};

// Copies the finished PDF Source into Folder under the first free numbered name,
// as the calling user: the folder is made (0700, with missing parents) when
// missing, must be a folder owned by Owner (a link to another user's folder is
// refused) and is written through a hidden file that only a complete copy turns
// into the PDF (linkat never replaces a file). On failure nothing stays behind.
TPlaced PlacePdf(const std::string& Source, const std::string& Folder, const std::string& Name,
                 uid_t Owner);

// The print log of a user: $XDG_STATE_HOME/pelquin/print.log, else
// ~/.local/state/pelquin/print.log.
std::string PrintLogPath(const std::string& Home, const char* StateHome);
// Appends one line (made one line) with the time in front; false when it cannot.
bool AppendLogLine(const std::string& LogPath, const std::string& Line);

// Makes a folder and its missing parents with mode 0700; false when it cannot
// (errno ENOTDIR when a file that is no folder is in the way).
bool MakeFolders(const std::string& Folder);

}  // namespace pq::backend
