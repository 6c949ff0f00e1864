// SPDX-License-Identifier: AGPL-3.0-or-later
#include "workflow/PrintJob.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <vector>
#include <stdexcept>
#include <system_error>

#include "pdfmarks/MarkBlock.h"
#include "platform/ChildProcess.h"
#include "platform/PrintSpooler.h"
#include "platform/TempFiles.h"
#include "typeset/TextPdf.h"

namespace pq {

namespace {

// Turns a job sent to the printer into one PostScript file for Ghostscript. ParsePrintJobOptions
// checks the option words; PreparePrintJob then sorts the document by its first bytes and takes
// one of three paths: PostScript is edited in place, a PDF is written out as PostScript, and text
// is made a PDF first and then treated much the same. On the last two paths a layout option sends
// the pages through CUPS's pdftopdf before the PostScript is written. Intermediate files are put
// beside the document, and a job that cannot be prepared ends in a std::runtime_error.
constexpr const char* kPresetNames[] = {"User", "AllRound", "Screen", "Printer", "Press"};

// The printer description's page sizes, in points.
struct TPaper {
  const char* Name;
  double Width, Height;
};
// Every size is portrait, width below height. Names are compared exactly, so "a4" finds nothing.
constexpr TPaper kPapers[] = {{"A4", 595, 842},       {"A3", 842, 1191},      {"A5", 420, 595},
                              {"B5", 516, 729},       {"Letter", 612, 792},   {"Legal", 612, 1008},
                              {"Tabloid", 792, 1224}, {"Executive", 522, 756}};

const TPaper* PaperNamed(const std::string& Name) {
  for (const TPaper& p : kPapers)
    if (Name == p.Name) return &p;
  return nullptr;
}

constexpr char kPdfToPdf[] = "/usr/lib/cups/filter/pdftopdf";

// "name=value ..." of the layout options CUPS's pdftopdf reads, in words it takes.
bool LayoutOptions(const std::string& Text) {
  static const std::set<std::string> names = {
      "number-up",   "number-up-layout",      "page-border", "page-set",      "mirror",
      "outputorder", "fit-to-page",           "fitplot",     "print-scaling", "media",
      "PageSize",    "orientation-requested", "landscape",   "page-ranges"};
  std::istringstream in(Text);
  int count = 0;
  // Words are split at white space: "number-up=2 page-border=single" is checked as two options.
  // One bad word refuses the whole text.
  for (std::string option; in >> option; ++count) {
    const std::size_t eq = option.find('=');
    // A bare "landscape" is refused for its missing "=", and a value may hold only letters, digits
    // and "-_.,", so a quote or a slash fails the check.
    if (eq == std::string::npos || !names.count(option.substr(0, eq)) ||
        option.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
                                 "0123456789-_.,",
                                 eq + 1) != std::string::npos)
      return false;
  }
  // Blank text is refused as well, as it names no option.
  return count > 0;
}

bool Number(const std::string& Text, std::int32_t& Value) {
  // Nine digits at most keep the value within 32 bits (999999999 is below 2147483647), so
  // std::stoi cannot throw. A sign or a space fails the digit test.
  if (Text.empty() || Text.size() > 9 || Text.find_first_not_of("0123456789") != std::string::npos)
    return false;
  Value = std::stoi(Text);
  return true;
}

std::string Head(const std::string& File, std::size_t Bytes) {
  std::ifstream in(File, std::ios::binary);
  if (!in) throw std::runtime_error("the job's document cannot be read");
  std::string head(Bytes, '\0');
  in.read(head.data(), static_cast<std::streamsize>(Bytes));
  // A file shorter than Bytes leaves the rest of the buffer unfilled; cutting to the count read
  // keeps those padding NULs out, which PrintJobKind would take for binary data.
  head.resize(static_cast<std::size_t>(in.gcount()));
  return head;
}

// True when the PostScript file gives the PDF a title with a /DOCINFO mark.
bool SetsDocumentTitle(const std::string& FileName) {
  std::ifstream In(FileName, std::ios::binary);
  std::string Line;
  // Both words have to stand on the same line, as they do in the mark AddTitle builds. The search
  // covers the whole file, since a mark may come after the header.
  while (std::getline(In, Line))
    if (Line.find("/DOCINFO") != std::string::npos && Line.find("/Title") != std::string::npos)
      return true;
  return false;
}

void AddTitle(const std::string& PostScript, const std::string& Title) {
  TMarkBlock Mark;
  // The title becomes part of PostScript code, where a raw line end or parenthesis could break the
  // mark, so it passes through OneLineText and PdfTextString first.
  Mark.Add("[ /Title " + PdfTextString(OneLineText(Title)) + " /DOCINFO pdfmark");
  AppendMarks(PostScript, Mark);
}

// pdfwrite makes the DSC header's %%For (the job's user, as CUPS's filters
// write it: "(root)") the PDF's author. Those bytes become a plain comment in
// place ("% For:"), so nothing else of the file moves.
void ForgetJobUser(const std::string& PostScript) {
  const std::string head = Head(PostScript, 64 * 1024);
  std::size_t at = 0;
  // The head is read from the file's start in binary, so "at" is also the offset in the file that
  // pwrite needs.
  while (at < head.size()) {
    const std::size_t end = head.find_first_of("\r\n", at);
    if (end == std::string::npos) break;
    const std::string_view line(head.data() + at, end - at);
    // The header ends at %%EndComments or at the first line not starting with "%". The first line
    // is exempt, because a control byte may stand before its "%!".
    if (line.rfind("%%EndComments", 0) == 0 || (at > 0 && line.rfind("%", 0) != 0)) break;
    if (line.rfind("%%For:", 0) == 0) {
      // Two bytes replace two bytes: "%%For:" becomes "% For:" and the length stays the same.
      // O_NOFOLLOW makes the open fail if the name is a symbolic link.
      const int fd = ::open(PostScript.c_str(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW);
      const bool ok = fd >= 0 && ::pwrite(fd, "% ", 2, static_cast<off_t>(at)) == 2;
      if (fd >= 0) ::close(fd);
      if (!ok) throw std::runtime_error("the job's document cannot be changed");
      break;
    }
    at = end + 1;
    while (at < head.size() && (head[at] == '\n' || head[at] == '\r')) ++at;
  }
}

std::string NewFileBeside(const std::string& Document, const char* Prefix) {
  const std::string folder = std::filesystem::path(Document).parent_path().string();
  try {
    // A bare file name has an empty parent path, which stands for the current folder.
    return platform::NewOwnedFile(folder.empty() ? "." : folder, Prefix);
  } catch (const std::system_error& e) {
    throw std::runtime_error(std::string("no file for the job: ") + e.code().message());
  }
}

// The pages of Pdf laid out by CUPS's pdftopdf as the job's options ask, on
// the printer's own description; the new PDF's name.
std::string LaidOut(const std::string& Pdf, const std::string& Document,
                    const std::string& Layout) {
  const std::string ppd = NewFileBeside(Document, "pqppd");
  {
    std::ofstream out(ppd, std::ios::binary | std::ios::trunc);
    out << platform::ShippedPrinterDescription();
    if (!out.flush()) throw std::runtime_error("no file for the job's layout");
  }
  const std::string laid = NewFileBeside(Document, "pqlaid");
  std::ofstream out(laid, std::ios::binary | std::ios::trunc);
  const std::string folder = std::filesystem::path(laid).parent_path().string();
  platform::TChild child =
      platform::StartChild(kPdfToPdf, {"1", "pelquin", "job", "1", Layout, Pdf},
                           {"PPD=" + ppd, "PATH=/usr/bin:/bin", "TMPDIR=" + folder, "LANG=C"});
  if (child.Pid < 0)
    throw std::runtime_error("the pages' layout needs CUPS's pdftopdf (" + std::string(kPdfToPdf) +
                             "), which cannot be run");
  std::vector<char> buffer(1 << 16);
  // Output and error are drained together until both end. Reading just one could block the filter
  // on the other's full pipe, and neither side would go on.
  for (bool outOpen = true, errOpen = true; outOpen || errOpen;) {
    // poll ignores a negative descriptor, so a stream that has ended drops out of the wait.
    pollfd fds[2] = {{outOpen ? child.Out : -1, POLLIN, 0}, {errOpen ? child.Err : -1, POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (int k = 0; k < 2; ++k) {
      if (fds[k].fd < 0 || fds[k].revents == 0) continue;
      const ssize_t n = ::read(fds[k].fd, buffer.data(), buffer.size());
      if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
      if (n <= 0) {
        (k == 0 ? outOpen : errOpen) = false;
      } else if (k == 0) {
        // Only standard output is the PDF; what arrives on the error stream is read and dropped.
        out.write(buffer.data(), n);
      }
    }
  }
  ::close(child.Out);
  ::close(child.Err);
  platform::TChildEnd end;
  platform::ReapChild(child.Pid, end, true);
  // Closing flushes the last bytes, so the test of "out" below also catches a write that fails
  // this late.
  out.close();
  std::error_code ec;
  std::filesystem::remove(ppd, ec);
  if (end.Status != 0 || !out || std::filesystem::file_size(laid, ec) == 0)
    throw std::runtime_error("CUPS's pdftopdf could not lay out the job's pages");
  return laid;
}

}  // namespace

// The result is the index in kPresetNames, which is the number TPrintJobOptions::Preset holds;
// reordering the names would change the presets.
int PresetNamed(const std::string& Name) {
  for (int i = 0; i < 5; ++i)
    if (Name == kPresetNames[i]) return i;
  return -1;
}

bool ParsePageRanges(const std::string& Text, std::vector<TPageRange>& Ranges) {
  std::vector<TPageRange> out;
  std::size_t at = 0;
  // "<=" lets an empty last part be seen: "1," yields "1" and then "", which is refused, as is
  // empty text. After the final part "at" is one past the size and the loop ends.
  while (at <= Text.size()) {
    std::size_t end = Text.find(',', at);
    if (end == std::string::npos) end = Text.size();
    const std::string part = Text.substr(at, end - at);
    const std::size_t dash = part.find('-');
    TPageRange r;
    if (dash == std::string::npos) {
      if (!Number(part, r.First)) return false;
      r.Last = r.First;
    } else {
      const std::string first = part.substr(0, dash), last = part.substr(dash + 1);
      // One end may be missing but not both: "7-" sets First to 7 and leaves Last at TPageRange's
      // default, while "-" is refused. "1-2-3" fails because "2-3" is no number.
      if ((first.empty() && last.empty()) || (!first.empty() && !Number(first, r.First)) ||
          (!last.empty() && !Number(last, r.Last)))
        return false;
    }
    if (r.First < 1 || r.Last < r.First) return false;
    out.push_back(r);
    at = end + 1;
  }
  // Ranges is assigned only once every part has passed, so a refused list leaves the caller's
  // value alone.
  Ranges = std::move(out);
  return true;
}

std::string ParsePrintJobOptions(const std::vector<std::string>& Args, TPrintJobOptions& Options) {
  // Options is filled while the words are read, so after a complaint it holds a partial result. A
  // word with a missing or unfit value falls through to the complaint: "--copies 0" is a number
  // but below 1.
  for (std::size_t i = 0; i < Args.size(); ++i) {
    const std::string& a = Args[i];
    const bool hasValue = i + 1 < Args.size();
    if (a == "--collate") {
      Options.Collate = true;
    } else if (a == "--optimize" && hasValue && PresetNamed(Args[i + 1]) >= 0) {
      Options.Preset = PresetNamed(Args[++i]);
    } else if (a == "--copies" && hasValue && Number(Args[i + 1], Options.Copies) &&
               Options.Copies >= 1) {
      ++i;
    } else if (a == "--pages" && hasValue && ParsePageRanges(Args[i + 1], Options.Pages)) {
      ++i;
    } else if (a == "--layout" && hasValue && LayoutOptions(Args[i + 1])) {
      Options.Layout = Args[++i];
    } else if (a == "--paper" && hasValue && PaperNamed(Args[i + 1])) {
      Options.Paper = Args[++i];
    } else {
      return "pelquin: --print-job: \"" + a + (hasValue ? " " + Args[i + 1] : "") +
             "\" is no job option";
    }
  }
  return {};
}

TPrintJobKind PrintJobKind(const std::string& Document) {
  const std::string head = Head(Document, 64 * 1024);
  // The PDF test comes first and accepts a header that does not start the file, so it wins over
  // the PostScript and text tests.
  if (head.substr(0, 1024).find("%PDF-") != std::string::npos) return TPrintJobKind::Pdf;
  if (head.rfind("%!", 0) == 0 || head.rfind("\x04%!", 0) == 0 ||
      head.rfind("\x1b%-12345X", 0) == 0)
    return TPrintJobKind::PostScript;
  // An empty document is Unknown too. The NUL search covers the first 64 KB.
  if (head.empty() || head.find('\0') != std::string::npos) return TPrintJobKind::Unknown;
  return TPrintJobKind::Text;
}

std::string PreparePrintJob(const std::string& Document, const std::string& Title,
                            const TPrintJobOptions& Options) {
  // The returned name is Document itself for PostScript and a new file for PDF and text, so a
  // caller must not assume that the two differ.
  switch (PrintJobKind(Document)) {
    case TPrintJobKind::PostScript:
      ForgetJobUser(Document);
      // CUPS's filters write a DSC title of their own (the job's title quoted,
      // its bytes read as Latin-1, or a file name): the job's title replaces it,
      // after it. A /DOCINFO title of the document itself stays.
      if (!Title.empty() && !SetsDocumentTitle(Document)) AddTitle(Document, Title);
      return Document;
    case TPrintJobKind::Pdf: {
      // Ghostscript reads the PDF itself, its text, fonts, links, outline and
      // document information as they are.
      if (PdfNeedsPassword(Document))
        throw std::runtime_error("the PDF job opens only with a password");
      const std::string job = NewFileBeside(Document, "pqprint");
      if (Options.Layout.empty()) {
        WritePdfAsPostScript(Document, job, Options.Copies, Options.Collate, Options.Pages);
      } else {
        // The layout holds the page ranges too.
        WritePdfAsPostScript(LaidOut(Document, Document, Options.Layout), job, Options.Copies,
                             Options.Collate);
      }
      // The title is added after the PostScript is written, because the mark is appended to that
      // finished file.
      if (!Title.empty() && PdfDocumentTitle(Document).empty()) AddTitle(job, Title);
      return job;
    }
    case TPrintJobKind::Text: {
      // Going through a PDF lets text jobs use the same copies, page ranges and layout handling as
      // PDF jobs.
      const std::string pdf = NewFileBeside(Document, "pqtext");
      const std::string job = NewFileBeside(Document, "pqprint");
      {
        std::ifstream text(Document, std::ios::binary);
        if (!text) throw std::runtime_error("the job's document cannot be read");
        TTextPage page;
        // A name not in kPapers leaves TTextPage's own default size.
        if (const TPaper* paper = PaperNamed(Options.Paper)) {
          page.Width = paper->Width;
          page.Height = paper->Height;
        }
        WriteTextAsPdf(text, pdf, page);
      }
      if (Options.Layout.empty())
        WritePdfAsPostScript(pdf, job, Options.Copies, Options.Collate, Options.Pages);
      else
        WritePdfAsPostScript(LaidOut(pdf, Document, Options.Layout), job, Options.Copies,
                             Options.Collate);
      std::error_code ec;
      std::filesystem::remove(pdf, ec);
      // Plain text has no title of its own to keep, so no check is needed here.
      if (!Title.empty()) AddTitle(job, Title);
      return job;
    }
    case TPrintJobKind::Unknown:
      break;
  }
  throw std::runtime_error("the job is neither PostScript nor PDF nor text");
}

}  // namespace pq
