// SPDX-License-Identifier: AGPL-3.0-or-later
#include "workflow/OfficeJob.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <system_error>
#include <utility>
#include <vector>

#include "engine/CPostScriptToPDF.h"
#include "install/WinInfo.h"
#include "office/PaperInfo.h"
#include "office/PrintedPdf.h"
#include "platform/TempFiles.h"

namespace pq {

namespace fs = std::filesystem;

namespace {

constexpr char kPartPrefix[] = ".pqpart";
// Closing the document may take this long, whatever is left of the job's time.
constexpr int kCloseSeconds = 60;
constexpr std::array<std::int32_t, 5> kSlidesPerPage{2, 3, 4, 6, 9};

// The marks of a printed document: those Ghostscript reads before its pages
// (view, outline, links) and after them (the information, which would give
// way to the printed PDF's own before them).
struct TJobMarks {
  std::string Before, After;
};

// The file Ghostscript runs before the printed PDF: the procedures of a
// printed job, the marks, and a runpdf of its own for the PDF named next on
// the command line (Ghostscript looks runpdf up when it finds a PDF there),
// which draws the pages as the PostScript job does and then puts the marks
// that follow them. So the printed PDF is read where the suite wrote it.
std::string MarksJob(const TJobMarks& Marks) {
  return PrintedPdfProcedures() + Marks.Before + "/runpdf { 1 true PQPrintPDF\r\n" + Marks.After +
         "} def\r\n";
}

// A file of the job's own folder written in pieces; a failure raises with the
// system's reason (a full disk, say).
class TJobFile {
 public:
  explicit TJobFile(std::string Name)
      : name_(std::move(Name)), file_(std::fopen(name_.c_str(), "wb")) {
    if (!file_) Fail();
  }
  ~TJobFile() {
    if (file_) std::fclose(file_);
  }
  TJobFile(const TJobFile&) = delete;
  TJobFile& operator=(const TJobFile&) = delete;
  void Put(const std::string& Text) {
    if (std::fwrite(Text.data(), 1, Text.size(), file_) != Text.size()) Fail();
  }
  void PutFile(const std::string& From) {
    std::ifstream in(From, std::ios::binary);
    std::vector<char> buf(1 << 16);
    while (in) {
      in.read(buf.data(), static_cast<std::streamsize>(buf.size()));
      Put(std::string(buf.data(), static_cast<std::size_t>(in.gcount())));
    }
    if (in.bad()) throw std::runtime_error("Cannot read " + From);
  }
  void Close() {
    std::FILE* f = std::exchange(file_, nullptr);
    if (std::fflush(f) != 0 || ::fsync(::fileno(f)) != 0) {
      const int err = errno;
      std::fclose(f);
      errno = err;
      Fail();
    }
    if (std::fclose(f) != 0) Fail();
  }

 private:
  [[noreturn]] void Fail() {
    throw std::runtime_error("Could not write " + name_ + ": " +
                             std::generic_category().message(errno));
  }
  std::string name_;
  std::FILE* file_;
};

void WriteNewFile(const std::string& File, const std::string& Text) {
  TJobFile out(File);
  out.Put(Text);
  out.Close();
}

// The PostScript job as users keep it: the marks before, the printed PDF
// within the job, the marks after.
void WritePostScript(const std::string& Pdf, const TJobMarks& Marks, const std::string& File) {
  const std::string Body = File + ".body";
  struct TRemove {
    const std::string& Name;
    ~TRemove() { std::remove(Name.c_str()); }
  } RemoveBody{Body};
  WritePdfAsPostScript(Pdf, Body, 1, true);
  TJobFile out(File);
  out.Put(Marks.Before);
  out.PutFile(Body);
  out.Put(Marks.After);
  out.Close();
}

bool SameName(const std::string& A, const std::string& B) {
  return std::equal(A.begin(), A.end(), B.begin(), B.end(), [](unsigned char X, unsigned char Y) {
    return std::tolower(X) == std::tolower(Y);
  });
}

// The marked headings: the request's styles, and with BuiltInHeadings the
// document's built-in headings 1 to 9 not listed, at their own level.
std::vector<THeadingStyle> HeadingStyles(const TOfficeJobRequest& R, IOfficeDocument& Document) {
  std::vector<THeadingStyle> Styles = R.Marks.Styles;
  if (!R.BuiltInHeadings) return Styles;
  const std::vector<TParagraphStyle> Known = Document.ParagraphStyles();
  for (std::int32_t Level = 1; Level <= 9; ++Level)
    for (const TParagraphStyle& S : Known)
      if (S.HeadingLevel == Level &&
          std::none_of(Styles.begin(), Styles.end(),
                       [&](const THeadingStyle& H) { return SameName(H.Name, S.Name); }))
        Styles.push_back({S.Name, Level, true});
  return Styles;
}

// Marks come from the layout only where pages and layout agree: a whole text
// document, or a presentation printed as slides.
bool MarksFromLayout(const TOfficeJobRequest& R) {
  if (R.Kind == TDocumentMode::dmWord) return R.Print.Range == TPrintScope::psAll;
  return R.Kind == TDocumentMode::dmPowerPoint && R.Print.Content == TPrintContent::pcSlides;
}

// The suite's part, under a turn at it: the document printed into Folder and
// its marks read. None when the paper check refused.
std::optional<TJobMarks> PrintDocument(const TOfficeJobRequest& R, TOfficeJobContext& C,
                                       const std::string& Pdf) {
  C.Suite.SetTimeLimit(R.TimeLimit);
  std::unique_ptr<IOfficeTurn> Turn = std::move(C.Turn);
  if (!Turn) Turn = C.Suite.TakeTurn(R.TimeLimit);
  std::unique_ptr<IOfficeDocument> Document;
  if (R.UseActiveDocument) {
    Document = C.Suite.ActiveDocument(R.Kind);
    if (!Document) throw OfficeError("No " + OfficeProgramName(R.Kind) + " document is open");
  } else {
    if (!C.Suite.Connected(R.Kind)) C.Suite.Connect(R.Kind);
    Document = C.Suite.Open(R.Kind, R.Document);
  }
  // The document goes as it came: closed when the job opened it, marked
  // saved again when it was (it may be the user's own, open in the suite).
  struct TLeave {
    TOfficeJobContext& C;
    IOfficeDocument& D;
    bool Close;
    bool Saved;
    ~TLeave() {
      try {
        C.Suite.SetTimeLimit(kCloseSeconds);
        // The user's own document stays open however it was reached.
        if (Saved && !D.Saved()) D.SetSaved(true);
        if (Close) D.Close();
        C.Suite.SetTimeLimit(0);
      } catch (const OfficeError&) {
      }
    }
  } Leave{C, *Document, !R.UseActiveDocument, Document->Saved()};

  C.Progress.DoStart("Reading " + OfficeProgramName(R.Kind) + " file...", 20);
  if (R.Kind == TDocumentMode::dmWord && !R.Print.Printer.empty() &&
      !CheckPaperSize(Document->Paper(), R.Marks.Links, R.PrinterIndex, C.Spooler, R.Paper))
    return std::nullopt;
  TPrintRequest Print = R.Print;
  Print.PdfFile = Pdf;
  Document->Print(Print);

  TJobMarks Marks;
  TMarkChoices Choices = R.Marks;
  Choices.DocumentFile = R.Document;
  if (MarksFromLayout(R)) {
    Choices.Styles = HeadingStyles(R, *Document);
    const TLayoutRequest Request = LayoutRequestFor(R.Kind, Choices);
    if (Request.Headings || Request.Links || Request.Slides)
      Marks.Before =
          LayoutMarks(R.Kind, Document->Layout(Request, C.Progress), Choices, C.Progress).Text();
  }
  std::int32_t PaperWidth = 0, PaperHeight = 0;
  GetPrinterPaper(C.Spooler, R.PrinterIndex, PaperWidth, PaperHeight);
  Marks.Before += DocViewBlock(PaperHeight, R.View).Text();
  if (R.DocumentInfo) Marks.After = DocInfoBlock(Document->Info(), C.Progress).Text();
  return Marks;
}

}  // namespace

TOfficeJobRequest OfficeJobRequestFromSettings(const TSettings& S, TDocumentMode Kind,
                                               const std::string& Document,
                                               const std::string& PdfFile, bool CommandLineRun,
                                               std::int32_t WindowsVersionCode) {
  TOfficeJobRequest R;
  R.Document = Document;
  R.Kind = Kind;
  R.PdfFile = PdfFile;
  TPrintRequest& P = R.Print;
  // The chosen printer; with none chosen "Pelquin Writer", except on the
  // systems of version codes 6 and 7, which name none.
  if (S.PSPrinter >= 0 && S.PSPrinter < static_cast<int>(S.PrinterNames.size())) {
    R.PrinterIndex = S.PSPrinter;
    P.Printer = S.PrinterNames[static_cast<std::size_t>(S.PSPrinter)];
  } else if (WindowsVersionCode <= 5 || WindowsVersionCode >= 8) {
    P.Printer = "Pelquin Writer";
  }
  P.Copies = S.Copies;
  P.Collate = S.Collate;
  static constexpr std::array<TPrintScope, 4> kScopes{
      TPrintScope::psAll, TPrintScope::psCurrentPage, TPrintScope::psSelection,
      TPrintScope::psPages};
  if (S.PageRange >= 0 && S.PageRange < 4) P.Range = kScopes[static_cast<std::size_t>(S.PageRange)];
  P.Pages = S.Pages;
  P.From = S.From;
  P.To = S.To;
  // "Print what" by kind, in the order of each kind's list.
  const int What = std::max(0, S.PrintWhat);
  if (Kind == TDocumentMode::dmWord && What <= 5)
    P.Content = static_cast<TPrintContent>(What);
  else if (Kind == TDocumentMode::dmExcel)
    P.Content = What == 1 ? TPrintContent::pcWorkbook : TPrintContent::pcActiveSheet;
  else if (Kind == TDocumentMode::dmPowerPoint && What <= 3)
    P.Content = static_cast<TPrintContent>(static_cast<int>(TPrintContent::pcSlides) + What);
  if (Kind == TDocumentMode::dmPowerPoint && S.PrintWhat < 0) P.Content = TPrintContent::pcSlides;
  P.Parity = S.Print == 1   ? TPageParity::ppOdd
             : S.Print == 2 ? TPageParity::ppEven
                            : TPageParity::ppAll;
  if (S.SlidesPerPage >= 0 && S.SlidesPerPage < static_cast<int>(kSlidesPerPage.size()))
    P.SlidesPerPage = kSlidesPerPage[static_cast<std::size_t>(S.SlidesPerPage)];
  P.Grayscale = S.PPGrayscale;
  P.PureBlackAndWhite = S.PPPureBlackAndWhite;
  P.ScaleToFit = S.PPScaleToFit;
  P.FrameSlides = S.PPFrameSlides;
  P.PrintHidden = S.PPPrintHidden;

  R.Marks.Bookmarks = S.BookmarksFromHeadings;
  R.Marks.Links = S.ProcessLinks;
  for (const auto& [Name, Info] : S.Styles)
    R.Marks.Styles.push_back({Name, Info.Level, Info.Checked});
  // Paragraphs with an outline level count as the built-in heading styles do;
  // without the Bookmarks page those styles themselves are listed too.
  R.Marks.OutlineLevels = S.BuiltInHeadings;
  R.BuiltInHeadings = CommandLineRun && S.BuiltInHeadings;
  R.Marks.Appearance =
      GetLinkAppearance(S.ThickRect  ? TLinkRectangle::lrThick
                        : S.ThinRect ? TLinkRectangle::lrThin
                                     : TLinkRectangle::lrInvisible,
                        S.Dashed ? TLinkLineStyle::lsDashed : TLinkLineStyle::lsSolid,
                        S.LineColor >= 0 ? std::optional<int>(S.LineColor) : std::nullopt);
  R.View.Panel = S.FullScreen  ? TOpenPanel::opFullScreen
                 : S.Bookmarks ? TOpenPanel::opBookmarksAndPage
                               : TOpenPanel::opPageOnly;
  R.View.Page = S.DisplayPage;
  if (S.Magnification >= 0) R.View.Magnification = S.Magnification;
  R.DocumentInfo = S.IncludeDocInfo;
  R.KeepPostScript = !S.DeletePS;
  R.Interactive = !CommandLineRun;
  return R;
}

TOfficeJobResult RunOfficeJob(const TOfficeJobRequest& R, const TSettings& Settings,
                              TOfficeJobContext& C) {
  TOfficeJobResult Result;
  if (!ReadyToConvert(R.PdfFile, R.Interactive, C.Feedback)) return Result;
  std::optional<TOfficeJobFolder> Folder;
  try {
    Folder.emplace();
  } catch (const std::system_error& E) {
    C.Feedback.ShowError("Could not make a folder for the job in " + platform::TempFolder() + ": " +
                         E.code().message());
    return Result;
  }
  const auto Began = std::chrono::steady_clock::now();
  const std::string Pdf = Folder->Folder() + "/printed.pdf";
  const std::optional<TJobMarks> Marks = PrintDocument(R, C, Pdf);
  if (!Marks) {
    Result.Refused = true;
    return Result;
  }

  // Ghostscript has what is left of the time limit.
  const std::int32_t Limit = C.Converter.TimeLimit();
  if (R.TimeLimit > 0) {
    const auto Spent =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - Began)
            .count();
    C.Converter.SetTimeLimit(std::max<int>(1, R.TimeLimit - static_cast<int>(Spent)));
  }
  struct TRestoreLimit {
    TPostScriptToPDF& Converter;
    std::int32_t Limit;
    ~TRestoreLimit() { Converter.SetTimeLimit(Limit); }
  } Restore{C.Converter, Limit};

  const std::string PostScript = Folder->PostScriptFile();
  TConversionInput Input{Pdf, {}};
  const bool Batch = RouteForVersionCode(GetWindowsVersionCode(*C.Services.SystemFacts)) ==
                     TConversionRoute::crBatchScript;
  if (Batch) {
    WritePostScript(Pdf, *Marks, PostScript);
    Input.PostScriptFile = PostScript;
  } else {
    const std::string MarksFile = Folder->Folder() + "/marks.ps";
    WriteNewFile(MarksFile, MarksJob(*Marks));
    Input.Inputs = {MarksFile, Pdf};
  }
  Result.Produced =
      ConvertInput(Settings, R.Kind, Input, R.PdfFile, C.Converter, C.Feedback, C.Services);
  // The PostScript file is written only for a PDF made, and only when kept; a
  // PDF made stays made when it cannot be.
  if (!Result.Produced || !R.KeepPostScript) return Result;
  try {
    if (!Batch) WritePostScript(Pdf, *Marks, PostScript);
  } catch (const std::runtime_error& E) {
    C.Feedback.ShowError("The PostScript file was not kept: " + std::string(E.what()));
    return Result;
  }
  Result.KeptPostScript = KeepPostScript(PostScript, R.Document, R.Interactive, C.Feedback);
  return Result;
}

// The initialisers rely on the declaration order in the class: FFolder must exist before the other
// two members are built from it.
TOfficeJobFolder::TOfficeJobFolder()
    : FFolder(platform::NewOwnedFolder(platform::TempFolder(), "pqjob")),
      // A fixed name: the document's own may be no text LibreOffice can write.
      FPostScriptFile(FFolder + "/document.ps"),
      FCleanup(FFolder) {}

// The body runs before the members are destroyed, so FCleanup still covers the folder while it is
// being removed.
TOfficeJobFolder::~TOfficeJobFolder() { platform::RemoveFolder(FFolder); }

// Looks for the text of PrintedPdfProcedures in the file. One that cannot be opened skips the loop
// and counts as not printed here.
bool IsPrintedPostScript(const std::string& File) {
  // Mark blocks may stand in front of the job's own procedures.
  const std::string procedures = PrintedPdfProcedures();
  std::ifstream in(File, std::ios::binary);
  std::string window;
  std::vector<char> buf(1 << 16);
  // Reads 64 KiB at a time and stops after 64 MiB, that is 1024 rounds.
  for (std::size_t read = 0; in && read < (std::size_t{64} << 20); read += buf.size()) {
    in.read(buf.data(), static_cast<std::streamsize>(buf.size()));
    // The last, short read fails the stream, yet gcount still gives its bytes, so the tail is
    // searched before the loop ends.
    window.append(buf.data(), static_cast<std::size_t>(in.gcount()));
    if (window.find(procedures) != std::string::npos) return true;
    // The end of the window is carried over so that a match split between two blocks is still
    // found.
    if (window.size() > procedures.size()) window.erase(0, window.size() - procedures.size());
  }
  return false;
}

std::string KeepPostScript(const std::string& Printed, const std::string& DocumentFile,
                           bool Interactive, IRunFeedback& Feedback) {
  const std::string Target = fs::path(DocumentFile).replace_extension(".ps").string();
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
