// SPDX-License-Identifier: AGPL-3.0-or-later
// Finished PDFs with the real Ghostscript: each PDF/A level made and checked,
// each archive rule shown to fail on a PDF that breaks it, linearization,
// AES-256 with permissions, and the refusals.
#include <gtest/gtest.h>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFWriter.hh>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <sstream>

#include "engine/CPostScriptToPDF.h"
#include "engine/PdfFinishing.h"
#include "tests/FileText.h"
#include "tests/TempFolder.h"

namespace pq {
namespace {

namespace fs = std::filesystem;
using Handle = QPDFObjectHandle;

// Converts a small PostScript sample with chosen finishing options, then judges the PDF with
// command line tools and the qpdf library. Shell returns a tool's exit status with its output and
// errors in one text, or -1 when it did not start or exit normally. The fixture writes the sample
// and sets TMPDIR for the process; Make applies the options and converts, and Broken derives
// faulty copies from the PDF that Make left, so a successful Make must come first. Tests of
// refusals call Apply and Execute themselves, because Make removes the older PDF they need.
std::pair<int, std::string> Shell(const std::string& Command) {
  std::string out;
  FILE* f = ::popen((Command + " 2>&1").c_str(), "r");
  if (!f) return {-1, out};
  char buf[4096];
  for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) out.append(buf, n);
  const int status = ::pclose(f);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

// Single quotes keep the shell from splitting or expanding a path, provided the path holds no
// single quote itself.
std::string Q(const fs::path& P) { return "'" + P.string() + "'"; }

// Text in two fonts, a link, document information and a small
// colour image.
std::string ArchiveSample() {
  std::ostringstream ps;
  ps << "%!PS-Adobe-3.0\n%%Pages: 1\n%%EndComments\n%%Page: 1 1\n"
        "/NimbusRoman-Regular findfont 24 scalefont setfont 72 700 moveto (Kept for decades) show\n"
        "/NimbusSans-Bold findfont 18 scalefont setfont 72 650 moveto (In a second font) show\n"
        "[ /Rect [72 640 300 670] /Border [0 0 1] /Action << /Subtype /URI "
        "/URI (https://example.org/) >> /Subtype /Link /ANN pdfmark\n"
        "[ /Title (Records) /Author (Ann Example) /Subject (Archive) /DOCINFO pdfmark\n"
        "gsave 72 400 translate 72 72 scale\n"
        "<< /ImageType 1 /Width 16 /Height 16 /BitsPerComponent 8 /Decode [0 1 0 1 0 1]\n"
        "   /ImageMatrix [16 0 0 -16 0 16] /DataSource currentfile /ASCIIHexDecode filter >>\n"
        "/DeviceRGB setcolorspace image\n";
  // Each pixel is six hex digits, so 16 x 16 pixels give 768 bytes, just what Width, Height and
  // three 8-bit components call for. Blue and orange alternate, and a line ends after every 16th
  // pixel.
  for (int i = 0; i < 16 * 16; ++i)
    ps << (i % 2 ? "ff8000" : "0040ff") << (i % 16 == 15 ? "\n" : "");
  // The ">" ends the hex data; without it the filter would take the following operators for image
  // data.
  ps << ">\ngrestore showpage\n%%EOF\n";
  return ps.str();
}

// Holds one converter for a whole test, so options, passwords and the replace setting carry over
// from one run to the next unless they are set again.
class Finishing : public ::testing::Test {
 protected:
  void SetUp() override {
    ::setenv("TMPDIR", tmp_.Path().c_str(), 1);
    input_ = work_.Path() / "records.ps";
    test::WriteAll(input_, ArchiveSample());
    c_.SetGhostScriptPath("/usr/lib/x86_64-linux-gnu");
    c_.SetPostScriptFileName(input_.string());
    c_.OnError = [this](TPostScriptToPDF*, const std::string& b, int32_t) { text_ += b; };
  }
  void TearDown() override { ::unsetenv("TMPDIR"); }

  // Converts with Finishing; true when the PDF was made.
  // The job options (and the window's passwords, when F names some) for F.
  void Apply(const TPdfFinishing& F, TColorModel Model = TColorModel::cmDeviceRGB) {
    // Starting from the current options leaves the ones not named here as they are.
    TJobOptions o = c_.Options();
    o.ColorModel = Model;
    o.PdfA = F.PdfA;
    o.Optimize = F.Linearize;
    o.Encrypt = F.Protection.has_value();
    // Without protection the defaults of TPdfProtection are written, so denials and password files
    // of an earlier call do not linger.
    const TPdfProtection p = F.Protection.value_or(TPdfProtection{});
    o.AllowPrint = p.AllowPrint;
    o.AllowCopy = p.AllowCopy;
    o.AllowChange = p.AllowChange;
    o.AllowComments = p.AllowComments;
    o.AllowForms = p.AllowForms;
    o.UserPasswordFile = p.UserPasswordFile;
    o.OwnerPasswordFile = p.OwnerPasswordFile;
    c_.SetOptions(o);
    // Password files travel in the options, typed passwords through SetPasswords. One typed
    // password is enough to pass the set on; with none, a null pointer is given.
    const bool typed = !p.UserPassword.empty() || !p.OwnerPassword.empty();
    c_.SetPasswords(typed ? &p : nullptr);
  }
  bool Make(const TPdfFinishing& F, TColorModel Model = TColorModel::cmDeviceRGB) {
    Apply(F, Model);
    std::error_code ec;
    // A PDF from an earlier round would stop the run, as replacing is off unless a test turns it
    // on. The error is ignored because the first round has nothing to remove.
    fs::remove(c_.PDFFileName(), ec);
    text_.clear();
    return c_.Execute();
  }
  fs::path Pdf() const { return c_.PDFFileName(); }
  // A copy of the made PDF changed by Change, written by qpdf.
  fs::path Broken(const std::string& Name, const std::function<void(QPDF&)>& Change) {
    // qpdf reads objects from the source while it writes, so Name must not be that of the made
    // PDF.
    QPDF pdf;
    pdf.processFile(Pdf().c_str());
    Change(pdf);
    const fs::path out = work_.Path() / Name;
    QPDFWriter w(pdf, out.c_str());
    w.write();
    return out;
  }
  // No problems give an empty string, so comparing with "" both demands a clean result and prints
  // every problem when there is one.
  static std::string Joined(const std::vector<std::string>& Lines) {
    std::string all;
    for (const auto& l : Lines) all += l + "\n";
    return all;
  }

  test::TTempFolder tmp_, work_;
  fs::path input_;
  TPostScriptToPDF c_;
  std::string text_;
};

TEST_F(Finishing, EachPdfALevelIsMadeAndPassesItsChecks) {
  for (TPdfA level : {TPdfA::paPdfA1b, TPdfA::paPdfA2b, TPdfA::paPdfA3b}) {
    SCOPED_TRACE(PdfAName(level));
    ASSERT_TRUE(Make({level, std::nullopt, false})) << c_.LastError() << text_;
    EXPECT_EQ("", Joined(PdfAProblems(Pdf().string(), level)));
    // The fonts are embedded, the link and the information are there.
    const auto [rc, fonts] = Shell("pdffonts " + Q(Pdf()));
    EXPECT_EQ(0, rc);
    // Every font line says "yes" in the "emb" column.
    std::istringstream lines(fonts);
    std::string header, line;
    std::getline(lines, header);
    // The column is located by its heading, as font names and types before it take up room; the
    // same offset then serves each font line.
    const std::size_t emb = header.find("emb");
    std::getline(lines, line);  // rule
    int embedded = 0;
    while (std::getline(lines, line)) {
      EXPECT_EQ("yes", line.substr(emb, 3)) << fonts;
      ++embedded;
    }
    // The sample uses two fonts. Without this count an empty font list would pass the loop above.
    EXPECT_EQ(2, embedded) << fonts;
    EXPECT_NE(std::string::npos, fonts.find("NimbusSans-Bold")) << fonts;
    const auto [rc2, meta] = Shell("pdfinfo -meta " + Q(Pdf()));
    // The number behind each TPdfA level is also its PDF/A part, so paPdfA2b has to stay 2 for
    // this to find part='2'.
    EXPECT_NE(std::string::npos, meta.find("pdfaid:part='" + std::to_string(int(level)) + "'"))
        << meta;
    QPDF pdf;
    pdf.processFile(Pdf().c_str());
    Handle page = pdf.getAllPages().at(0);
    // The link pdfmark of the sample must survive as an annotation on the page.
    EXPECT_TRUE(page.getKey("/Annots").isArray());
  }
}

TEST_F(Finishing, CmykAndGreyGetTheirOwnProfiles) {
  for (TColorModel model : {TColorModel::cmDeviceCMYK, TColorModel::cmDeviceGray}) {
    ASSERT_TRUE(Make({TPdfA::paPdfA2b, std::nullopt, false}, model)) << c_.LastError() << text_;
    EXPECT_EQ("", Joined(PdfAProblems(Pdf().string(), TPdfA::paPdfA2b)));
    QPDF pdf;
    pdf.processFile(Pdf().c_str());
    Handle profile =
        pdf.getRoot().getKey("/OutputIntents").getArrayItem(0).getKey("/DestOutputProfile");
    // /N is the number of colour components of the profile: four for CMYK, one for grey.
    EXPECT_EQ(model == TColorModel::cmDeviceCMYK ? 4 : 1,
              profile.getDict().getKey("/N").getIntValue());
  }
}

// Each row pairs a piece of the expected message with a change that provokes it. The match is by
// substring, so other problems caused by the same change do not disturb the row.
TEST_F(Finishing, EachArchiveRuleFailsOnAPdfThatBreaksIt) {
  ASSERT_TRUE(Make({TPdfA::paPdfA1b, std::nullopt, false})) << c_.LastError() << text_;
  const struct {
    const char* Rule;
    std::function<void(QPDF&)> Break;
  } cases[] = {
      {"XMP metadata: the document has none", [](QPDF& p) { p.getRoot().removeKey("/Metadata"); }},
      {"XMP metadata: not well-formed",
       [](QPDF& p) {
         p.getRoot()
             .getKey("/Metadata")
             .replaceStreamData("<x:xmpmeta><rdf:RDF>", Handle::newNull(), Handle::newNull());
       }},
      {"PDF/A identification",
       [](QPDF& p) {
         Handle m = p.getRoot().getKey("/Metadata");
         auto data = m.getStreamData();
         // The buffer is not a terminated string, hence the explicit size.
         std::string xmp(reinterpret_cast<const char*>(data->getBuffer()), data->getSize());
         // The replaced text is 15 characters long, as is the new one. If the metadata were
         // spelled differently, find would give npos and replace would throw, so the row cannot
         // pass unnoticed.
         xmp.replace(xmp.find("pdfaid:part='1'"), 15, "pdfaid:part='9'");
         m.replaceStreamData(xmp, Handle::newNull(), Handle::newNull());
       }},
      {"document information: Title differs",
       [](QPDF& p) {
         // The XMP metadata still says "Records", and it is this disagreement that the rule
         // reports.
         p.getTrailer().getKey("/Info").replaceKey("/Title", Handle::newUnicodeString("Other"));
       }},
      {"output intent", [](QPDF& p) { p.getRoot().removeKey("/OutputIntents"); }},
      {"fonts: Helvetica is not embedded",
       [](QPDF& p) {
         // Without a font descriptor there is no place for an embedded font program.
         Handle font = Handle::parse("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
         Handle page = p.getAllPages().at(0);
         // Only the page's resources change, not its content, so a listed font is enough to break
         // the rule.
         page.getKey("/Resources").getKey("/Font").replaceKey("/Fx", p.makeIndirectObject(font));
       }},
      {"actions: the document holds JavaScript",
       [](QPDF& p) {
         p.getRoot().replaceKey("/OpenAction", Handle::parse("<< /S /JavaScript /JS (1) >>"));
       }},
      {"actions: the document holds a launch action",
       [](QPDF& p) {
         p.getRoot().replaceKey("/OpenAction", Handle::parse("<< /S /Launch /F (x.sh) >>"));
       }},
      {"transparency: PDF/A-1b allows none",
       [](QPDF& p) {
         Handle page = p.getAllPages().at(0);
         Handle res = page.getKey("/Resources");
         // The page may have no graphics state dictionary yet, and the key below needs one to go
         // into.
         if (!res.getKey("/ExtGState").isDictionary())
           res.replaceKey("/ExtGState", Handle::newDictionary());
         // A fill opacity of 0.5 is transparency, even though the page content is not changed to
         // use it.
         res.getKey("/ExtGState").replaceKey("/Gx", Handle::parse("<< /ca 0.5 >>"));
       }},
  };
  for (const auto& c : cases) {
    // Every row starts again from the intact PDF, so the changes do not add up.
    const fs::path broken = Broken("broken.pdf", c.Break);
    EXPECT_NE(std::string::npos,
              Joined(PdfAProblems(broken.string(), TPdfA::paPdfA1b)).find(c.Rule))
        << c.Rule;
  }
  // Encryption, and a trailer without an ID, by hand: qpdf always writes an ID.
  const fs::path encrypted = work_.Path() / "encrypted.pdf";
  ASSERT_EQ(0, Shell("qpdf --encrypt u o 256 -- " + Q(Pdf()) + " " + Q(encrypted)).first);
  EXPECT_NE(std::string::npos,
            Joined(PdfAProblems(encrypted.string(), TPdfA::paPdfA1b)).find("encryption"));
  std::string text = test::ReadAll(Pdf());
  const auto id = text.find("/ID [");
  ASSERT_NE(std::string::npos, id);
  // Both names are three bytes long, so the offsets in the cross-reference data stay right and
  // only the ID is gone.
  text.replace(id, 3, "/XX");
  const fs::path noId = work_.Path() / "noid.pdf";
  test::WriteAll(noId, text);
  EXPECT_NE(std::string::npos,
            Joined(PdfAProblems(noId.string(), TPdfA::paPdfA1b)).find("document ID"));
}

TEST_F(Finishing, APdfThatFailsItsChecksIsNotFinished) {
  // Ghostscript leaves out what the standard forbids; should anything still
  // break a rule, the finishing says which, and the run fails with it.
  ASSERT_TRUE(Make({TPdfA::paPdfA2b, std::nullopt, false})) << c_.LastError() << text_;
  const fs::path broken =
      Broken("intentless.pdf", [](QPDF& p) { p.getRoot().removeKey("/OutputIntents"); });
  const int fd = ::open(broken.c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_LE(0, fd);
  // Linearization is asked for on purpose: finding the file not linearized afterwards proves that
  // the check came before any rewriting.
  const std::string why = FinishPdf(fd, {TPdfA::paPdfA2b, std::nullopt, true});
  ::close(fd);
  // Position 0 means that the reason begins with these words, so a caller can put it after text of
  // its own.
  EXPECT_EQ(0u, why.find("it is not PDF/A-2b (output intent:")) << why;
  // Nothing was rewritten: not linearized.
  EXPECT_NE(std::string::npos,
            Shell("qpdf --check-linearization " + Q(broken)).second.find("not linearized"));
}

TEST_F(Finishing, OptimizeLinearizes) {
  ASSERT_TRUE(Make({TPdfA::paNone, std::nullopt, true})) << c_.LastError() << text_;
  const auto [rc, out] = Shell("qpdf --check-linearization " + Q(Pdf()));
  EXPECT_EQ(0, rc) << out;
  EXPECT_NE(std::string::npos, out.find("no linearization errors")) << out;
}

TEST_F(Finishing, ProtectionIsAes256WithThePermissionsAsked) {
  const struct {
    const char* Name;
    void (*Deny)(TPdfProtection&);
    const char* Line;  // qpdf --show-encryption's line that turns to "not allowed"
  } cases[] = {
      {"print", [](TPdfProtection& p) { p.AllowPrint = false; },
       "print high resolution: not allowed"},
      {"copy", [](TPdfProtection& p) { p.AllowCopy = false; },
       "extract for any purpose: not allowed"},
      {"change", [](TPdfProtection& p) { p.AllowChange = false; }, "modify other: not allowed"},
      {"comments", [](TPdfProtection& p) { p.AllowComments = false; },
       "modify annotations: not allowed"},
      {"forms", [](TPdfProtection& p) { p.AllowForms = false; }, "modify forms: not allowed"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TPdfProtection p;
    p.UserPassword = "open sesame";
    // The apostrophe tests a password with a character special to the shell, which is why the
    // command below puts it in double quotes.
    p.OwnerPassword = "owner's";
    c.Deny(p);
    ASSERT_TRUE(Make({TPdfA::paNone, p, c.Name == std::string("print")})) << c_.LastError();
    const auto [rc, shown] = Shell("qpdf --show-encryption --password=\"owner's\" " + Q(Pdf()));
    EXPECT_EQ(0, rc) << shown;
    // Revision 6 is the encryption scheme of PDF 2.0 with 256-bit AES keys, which qpdf shows as
    // AESv3.
    EXPECT_NE(std::string::npos, shown.find("R = 6")) << shown;
    EXPECT_NE(std::string::npos, shown.find("stream encryption method: AESv3")) << shown;
    EXPECT_NE(std::string::npos, shown.find(c.Line)) << shown;
    // Only what was denied: "modify anything" sums up the four kinds of change.
    for (const char* allowed :
         {"print high resolution: allowed", "extract for any purpose: allowed",
          "modify other: allowed", "modify annotations: allowed", "modify forms: allowed"})
      if (std::string(c.Line).substr(0, std::string(c.Line).find(':')) !=
          std::string(allowed).substr(0, std::string(allowed).find(':'))) {
        // Only the text before the colon is compared above. For "print" the line "print high
        // resolution" is skipped, and the other four must still be allowed.
        EXPECT_NE(std::string::npos, shown.find(allowed)) << allowed << "\n" << shown;
      }
    // Without a password the text stays closed; the user password opens it.
    EXPECT_NE(0, Shell("pdftotext " + Q(Pdf()) + " -").first);
    EXPECT_EQ(0, Shell("pdftotext -upw 'open sesame' " + Q(Pdf()) + " -").first);
  }
  // Linearized and encrypted at once.
  EXPECT_EQ(0, Shell("qpdf --password='open sesame' --check-linearization " + Q(Pdf())).first);
}

TEST_F(Finishing, PasswordsComeFromPrivateFilesAndAMissingOwnerOneIsMade) {
  const fs::path user = work_.Path() / "user.pw";
  // The line end is not part of the password: below, "from a file" alone opens the PDF.
  test::WriteAll(user, "from a file\n");
  ::chmod(user.c_str(), 0600);
  TPdfProtection p;
  p.UserPasswordFile = user.string();
  p.AllowChange = false;
  ASSERT_TRUE(Make({TPdfA::paNone, p, false})) << c_.LastError();
  const std::string owner = c_.MadeOwnerPassword();
  // No owner password was given, typed or by file, so the converter made one, and the caller can
  // learn it only from MadeOwnerPassword.
  EXPECT_EQ(48u, owner.size());
  EXPECT_EQ(0, Shell("pdftotext -upw 'from a file' " + Q(Pdf()) + " -").first);
  // The made password goes to the shell unquoted, so it must consist of characters the shell
  // leaves alone.
  const auto [rc, shown] = Shell("qpdf --show-encryption --password=" + owner + " " + Q(Pdf()));
  EXPECT_NE(std::string::npos, shown.find("Supplied password is owner password")) << shown;

  // A file others may read is refused, and the older PDF stays.
  ::chmod(user.c_str(), 0644);
  // Replacing is allowed here so that the refusal can only come from the rights of the password
  // file, not from the PDF already there.
  c_.SetReplaceExistingPDF(true);
  // Apply sets the same protection again without converting, so the older PDF can be put in place
  // before Execute.
  Apply({TPdfA::paNone, p, false});
  test::WriteAll(Pdf(), "older");
  EXPECT_FALSE(c_.Execute());
  EXPECT_NE(std::string::npos, c_.LastError().find(user.string())) << c_.LastError();
  EXPECT_NE(std::string::npos, c_.LastError().find("read or changed by others")) << c_.LastError();
  EXPECT_EQ("older", test::ReadAll(Pdf()));
  // The failed run must not still report the owner password of the successful one before it.
  EXPECT_EQ("", c_.MadeOwnerPassword());
}

TEST_F(Finishing, PdfAAndEncryptionTogetherAreRefused) {
  TPdfProtection p;
  p.OwnerPassword = "x";
  // A protection with just an owner password already counts as encryption and clashes with the
  // PDF/A level.
  Apply({TPdfA::paPdfA2b, p, false});
  test::WriteAll(Pdf(), "older");
  // Otherwise the existing PDF would be a second reason to fail.
  c_.SetReplaceExistingPDF(true);
  EXPECT_FALSE(c_.Execute());
  EXPECT_NE(std::string::npos, c_.LastError().find("does not allow encryption")) << c_.LastError();
  EXPECT_EQ("older", test::ReadAll(Pdf()));
}

TEST(RandomPassword, IsLongAndNeverTheSame) {
  // Two calls in one process must differ, which a generator seeded alike for each call would not
  // manage.
  const std::string a = RandomPassword(), b = RandomPassword();
  EXPECT_EQ(48u, a.size());
  EXPECT_NE(a, b);
}

}  // namespace
}  // namespace pq
