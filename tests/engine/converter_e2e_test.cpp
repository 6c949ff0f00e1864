// SPDX-License-Identifier: AGPL-3.0-or-later
// The converter with the real Ghostscript; results checked with qpdf and poppler.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <atomic>
#include <chrono>
#include <random>
#include <sstream>
#include <thread>

#include "engine/CPostScriptToPDF.h"
#include "tests/engine/EditOptions.h"
#include "tests/FileText.h"

namespace pq {
namespace {

namespace fs = std::filesystem;
using O = TOptimizeFor;
using test::ReadAll;
using test::WriteAll;

const char* const kGsFolder = "/usr/lib/x86_64-linux-gnu";

// Single quotes keep a path with blanks, such as the work folder's, one argument of the shell
// command. The path itself must hold no single quote.
std::string Sh(const fs::path& p) { return std::string("'") + p.string() + "'"; }

// Runs a shell command; exit status and standard output.
std::pair<int, std::string> Shell(const std::string& cmd) {
  std::string out;
  // Standard error is merged into the returned text, so a failed check can show what the tool
  // complained of. A status of -1 means that the command could not be started or did not exit by
  // itself.
  FILE* f = ::popen((cmd + " 2>&1").c_str(), "r");
  if (!f) return {-1, out};
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
  const int status = ::pclose(f);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

// Page 1: text in a font that is not one of the base fonts (so embedding shows);
// page 2: a 300 x 300 colour image placed in one inch, that is 300 dpi.
std::string TextAndImagePostScript() {
  std::ostringstream ps;
  ps << "%!PS-Adobe-3.0\n%%Pages: 2\n%%EndComments\n%%Page: 1 1\n"
        "/NimbusRoman-Regular findfont 24 scalefont setfont\n"
        "72 700 moveto (Converted by the real Ghostscript) show\nshowpage\n"
        "%%Page: 2 2\ngsave 72 400 translate 72 72 scale\n"
        "<< /ImageType 1 /Width 300 /Height 300 /BitsPerComponent 8 /Decode [0 1 0 1 0 1]\n"
        "   /ImageMatrix [300 0 0 -300 0 300] /DataSource currentfile /ASCIIHexDecode filter >>\n"
        "/DeviceRGB setcolorspace image\n";
  static const char* hex = "0123456789abcdef";
  for (int y = 0; y < 300; ++y) {
    for (int x = 0; x < 300; ++x) {
      // Red grows from left to right and green from top to bottom, both over the full 0 to 255: x
      // = 150 gives 150 * 255 / 299 = 127, written as 7f. Blue is a checkerboard of 10 pixel
      // squares, so x = 10, y = 0 gives 255.
      const int rgb[3] = {x * 255 / 299, y * 255 / 299, ((x / 10 + y / 10) % 2) * 255};
      for (int v : rgb) ps << hex[v >> 4] << hex[v & 15];
    }
    ps << '\n';
  }
  // The > ends the hexadecimal data. Without it the decoding filter would go on reading the
  // PostScript that follows as image data.
  ps << ">\ngrestore showpage\n%%EOF\n";
  return ps.str();
}

class ConverterWithGhostscript : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the final name over the X characters, so this must be a writable array and
    // not a pointer to a literal.
    char t[] = "/tmp/pq e2e tmp XXXXXX";
    ASSERT_NE(nullptr, ::mkdtemp(t));
    tmp_ = t;
    char w[] = "/tmp/pq e2e work XXXXXX";
    ASSERT_NE(nullptr, ::mkdtemp(w));
    work_ = w;
    ::setenv("TMPDIR", tmp_.c_str(), 1);
    c_.SetGhostScriptPath(kGsFolder);
    // Messages and errors are gathered in one text that grows from run to run. A test that looks
    // for something in the text of one run clears it first.
    c_.OnMessage = [this](TPostScriptToPDF*, const std::string& b, int32_t) { text_ += b; };
    c_.OnError = [this](TPostScriptToPDF*, const std::string& b, int32_t) { text_ += b; };
  }
  void TearDown() override {
    ::unsetenv("TMPDIR");
    fs::remove_all(tmp_);
    fs::remove_all(work_);
  }

  // Only the input is named here. The automatic PDF name is on from the start, so the target
  // follows: doc.ps gives doc.pdf in the same folder, and the tests ask PDFFileName for it.
  fs::path Input(const std::string& name, const std::string& content) {
    const fs::path p = work_ / name;
    WriteAll(p, content);
    c_.SetPostScriptFileName(p.string());
    return p;
  }
  // Checked after successful, failed and stopped runs alike, since each of them has to take its
  // temporary files away.
  bool TempFolderEmpty() const { return fs::is_empty(tmp_); }

  fs::path tmp_, work_;
  TPostScriptToPDF c_;
  std::string text_;
};

TEST_F(ConverterWithGhostscript, EveryPresetAndACustomRunGiveAValidPdf) {
  ASSERT_NE(std::string::npos, tmp_.string().find(' '));  // names with blanks work
  const fs::path ps = Input("doc.ps", TextAndImagePostScript());
  for (O preset : {O::ofAllRound, O::ofScreen, O::ofPrinter, O::ofPress, O::ofCustom}) {
    SCOPED_TRACE(static_cast<int>(preset));
    c_.SetOptimizeFor(preset);
    // Replacing is not switched on, so the PDF of the previous preset would make the next run
    // fail.
    fs::remove(c_.PDFFileName());
    text_.clear();
    ASSERT_TRUE(c_.Execute()) << text_;
    const auto [rc, out] = Shell("qpdf --check " + Sh(c_.PDFFileName()));
    EXPECT_EQ(0, rc) << out;
    EXPECT_EQ("2\n", Shell("qpdf --show-npages " + Sh(c_.PDFFileName())).second);
    EXPECT_TRUE(TempFolderEmpty());
    EXPECT_TRUE(fs::exists(ps));
  }
}

TEST_F(ConverterWithGhostscript, TemporaryFolderWithQuotesAndPercentSignsWorks) {
  // The folder lies inside the fixture's own temporary folder and so goes with it in TearDown.
  // TMPDIR is set a second time here, after SetUp, and must be in place before Execute.
  const fs::path odd = tmp_ / "say \"hi\" 100%";
  fs::create_directory(odd);
  ::setenv("TMPDIR", odd.c_str(), 1);
  for (O preset : {O::ofCustom, O::ofScreen}) {
    c_.SetOptimizeFor(preset);
    Input("doc.ps",
          "%!PS\n/NimbusRoman-Regular findfont 12 scalefont setfont 72 72 moveto (x) show "
          "showpage\n");
    fs::remove(c_.PDFFileName());
    ASSERT_TRUE(c_.Execute()) << text_;
    EXPECT_EQ(0, Shell("qpdf --check " + Sh(c_.PDFFileName())).first);
    EXPECT_TRUE(fs::is_empty(odd));
  }
}

TEST_F(ConverterWithGhostscript, CompatibilityLevelReachesTheHeader) {
  Input("doc.ps", TextAndImagePostScript());
  for (auto [level, header] : {std::pair{TCompatibility::cbPDF13, "%PDF-1.3"},
                               std::pair{TCompatibility::cbPDF14, "%PDF-1.4"}}) {
    fs::remove(c_.PDFFileName());
    // Changing an option also turns the preset to custom, so the level travels to Ghostscript with
    // the custom settings.
    EditOptions(c_, [&](TJobOptions& o) { o.Compatibility = level; });
    ASSERT_TRUE(c_.Execute()) << text_;
    // The header is the first thing in a PDF, and its first eight bytes hold the version, as in
    // %PDF-1.3.
    EXPECT_EQ(header, ReadAll(c_.PDFFileName()).substr(0, 8));
  }
}

// The horizontal resolution of the first image, from pdfimages -list.
int ImagePpi(const std::string& pdf) {
  const auto [rc, out] = Shell("pdfimages -list " + Sh(pdf));
  std::istringstream lines(out);
  std::string line;
  std::getline(lines, line);  // header
  std::getline(lines, line);  // rule
  // No third line means that the PDF has no image. The -1 lies outside the tolerance of every
  // caller, so the check there fails.
  if (!std::getline(lines, line)) return -1;
  std::istringstream cols(line);
  std::vector<std::string> c;
  for (std::string w; cols >> w;) c.push_back(w);
  // Object and ID are two columns, numbers 10 and 11 counted from 0, which puts the horizontal
  // resolution at 12. A row needs at least 13 words for that.
  return c.size() > 12
             ? std::stoi(c[12])
             : -1;  // page num type width height color comp bpc enc interp object ID x-ppi
}

TEST_F(ConverterWithGhostscript, ScreenDownsamplesColourImagesToScreenResolution) {
  Input("doc.ps", TextAndImagePostScript());
  c_.SetOptimizeFor(O::ofAllRound);
  ASSERT_TRUE(c_.Execute()) << text_;
  const int allRound = ImagePpi(c_.PDFFileName());
  // 300 pixels over one inch give 300 dpi. This first run shows that the image arrives at full
  // resolution, so the 72 below is the work of the screen preset.
  EXPECT_NEAR(300, allRound, 5);

  fs::remove(c_.PDFFileName());
  c_.SetOptimizeFor(O::ofScreen);
  ASSERT_TRUE(c_.Execute()) << text_;
  EXPECT_NEAR(72, ImagePpi(c_.PDFFileName()), 6);
}

// A 200 x 200 colour image placed in one inch: 200 dpi.
std::string ImageOf200DpiPostScript() {
  std::ostringstream ps;
  ps << "%!PS-Adobe-3.0\n%%Pages: 1\n%%EndComments\n%%Page: 1 1\n"
        "gsave 72 400 translate 72 72 scale\n"
        "<< /ImageType 1 /Width 200 /Height 200 /BitsPerComponent 8 /Decode [0 1 0 1 0 1]\n"
        "   /ImageMatrix [200 0 0 -200 0 200] /DataSource currentfile /ASCIIHexDecode filter >>\n"
        "/DeviceRGB setcolorspace image\n";
  static const char* hex = "0123456789abcdef";
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 200; ++x) {
      // The same pattern as in the larger image, scaled to 200 pixels: x = 199 gives 199 * 255 /
      // 199 = 255. The blue squares are 8 pixels wide.
      const int rgb[3] = {x * 255 / 199, y * 255 / 199, ((x / 8 + y / 8) % 2) * 255};
      for (int v : rgb) ps << hex[v >> 4] << hex[v & 15];
    }
    ps << '\n';
  }
  ps << ">\ngrestore showpage\n%%EOF\n";
  return ps.str();
}

TEST_F(ConverterWithGhostscript, DownsamplingThresholdDecidesWhetherAnImageIsDownsampled) {
  // Downsampled to 150 dpi only when the image has more than threshold times that.
  const struct {
    float Threshold;
    int Ppi;
  } cases[] = {{3.0f, 200}, {1.0f, 150}};
  Input("image.ps", ImageOf200DpiPostScript());
  for (const auto& c : cases) {
    // Works on a copy of the current options and hands the whole record back, so the two runs
    // differ in the threshold alone.
    TJobOptions o = c_.Options();
    o.Color.Downsample = true;
    o.Color.DownsampleType = TDownsampleType::dtBicubic;
    o.Color.Resolution = 150;
    o.Color.DownsampleTreshold = c.Threshold;
    c_.SetOptions(o);
    fs::remove(c_.PDFFileName());
    ASSERT_TRUE(c_.Execute()) << text_;
    EXPECT_NEAR(c.Ppi, ImagePpi(c_.PDFFileName()), 3) << "threshold " << c.Threshold;
  }
}

TEST_F(ConverterWithGhostscript, EmbedAllFontsShowsInTheFontList) {
  Input("doc.ps", TextAndImagePostScript());
  for (bool embed : {false, true}) {
    fs::remove(c_.PDFFileName());
    EditOptions(c_, [&](TJobOptions& o) { o.EmbedAllFonts = embed; });
    ASSERT_TRUE(c_.Execute()) << text_;
    const auto [rc, out] = Shell("pdffonts " + Sh(c_.PDFFileName()));
    ASSERT_EQ(0, rc) << out;
    std::istringstream lines(out);
    std::string line, row;
    while (std::getline(lines, line))
      if (line.find("NimbusRoman-Regular") != std::string::npos) row = line;
    ASSERT_FALSE(row.empty()) << out;
    // Columns after the name: type (two words), encoding, emb, sub, uni, object, ID.
    std::istringstream cols(row);
    std::vector<std::string> c;
    for (std::string w; cols >> w;) c.push_back(w);
    ASSERT_GE(c.size(), 6u);
    // Counted from the end, because the type and encoding may take a varying number of words. In a
    // row "name Type 1C WinAnsi yes yes no 10 0" there are 9 words, and 9 - 5 = 4 is the emb
    // column.
    EXPECT_EQ(embed ? "yes" : "no", c[c.size() - 5]) << row;
  }
}

std::string Garbage() {
  // The seed is fixed and the standard lays down the sequence of mt19937, so the same 4000 bytes
  // come out on every run and a failure can be repeated.
  std::mt19937 gen(42);
  std::string s;
  for (int i = 0; i < 4000; ++i) s += static_cast<char>(gen() & 0xff);
  return s;
}

TEST_F(ConverterWithGhostscript, RejectedInputFailsWithGhostscriptsTextAndLeavesNoPdf) {
  const std::string good = TextAndImagePostScript();
  // The second input is cut right after "(Converted by ", which leaves the string without its
  // closing parenthesis. The third leaves a procedure open in the same way.
  const std::pair<const char*, std::string> inputs[] = {
      {"garbage", Garbage()},
      {"truncated inside a string", good.substr(0, good.find("the real"))},
      {"truncated inside a procedure", "%!PS\n/p { 72 72 moveto (x) show"},
      {"undefined operator", "%!PS\n72 72 moveto nosuchoperator\nshowpage\n"},
  };
  for (const auto& [name, content] : inputs) {
    SCOPED_TRACE(name);
    Input("bad.ps", content);
    fs::remove(c_.PDFFileName());
    text_.clear();
    EXPECT_FALSE(c_.Execute());
    EXPECT_NE(std::string::npos, text_.find("Error")) << text_;
    EXPECT_FALSE(fs::exists(c_.PDFFileName()));
    EXPECT_TRUE(TempFolderEmpty());
  }
  // An older file of the target name stays as it was.
  WriteAll(c_.PDFFileName(), "older result");
  // The converter still holds bad.ps with the last input of the loop, the undefined operator. Its
  // name in the text ties this failure to the document and not to the file already at the target.
  text_.clear();
  EXPECT_FALSE(c_.Execute());
  EXPECT_NE(std::string::npos, text_.find("nosuchoperator")) << text_;
  EXPECT_EQ("older result", ReadAll(c_.PDFFileName()));
  EXPECT_TRUE(TempFolderEmpty());
}

TEST_F(ConverterWithGhostscript, CustomRunPassesThePrologueToGhostscript) {
  // A prologue that Ghostscript rejected would fail the run; check it is taken by
  // asking for a font list and JPEG settings at the same time.
  Input("doc.ps", TextAndImagePostScript());
  EditOptions(c_, [&](TJobOptions& o) {
    o.Color.Filter = TImageFilter::ifJPEG;
    o.Color.JPEGQuality = TJPEGQuality::jqMaximum;
    o.NeverEmbed = "NimbusRoman-Regular";
  });
  ASSERT_TRUE(c_.Execute()) << text_;
  const auto [rc, out] = Shell("pdffonts " + Sh(c_.PDFFileName()));
  EXPECT_NE(std::string::npos, out.find("NimbusRoman-Regular")) << out;
  // An embedded subset is listed with a tag of six letters and a plus sign before the font name. A
  // bare name therefore shows that NeverEmbed was obeyed.
  EXPECT_EQ(std::string::npos, out.find("+NimbusRoman-Regular")) << "subset was embedded: " << out;
  const auto [rc2, images] = Shell("pdfimages -list " + Sh(c_.PDFFileName()));
  EXPECT_NE(std::string::npos, images.find("jpeg")) << images;
  EXPECT_TRUE(TempFolderEmpty());
}

// Pages that take a while each: Count pages of about 50 ms.
std::string SlowPostScript(int Count) {
  // The empty loop of 4000001 rounds before each showpage makes the delay. The page number drawn
  // afterwards costs next to nothing.
  return "%!PS-Adobe-3.0\n%%Pages: " + std::to_string(Count) +
         "\n%%EndComments\n/Helvetica findfont 24 scalefont setfont\n1 1 " + std::to_string(Count) +
         " { /n exch def 0 1 4000000 { pop } for 72 700 moveto n 10 string cvs show showpage } "
         "for\n%%EOF\n";
}

int PdfPages(const fs::path& pdf) {
  const auto [rc, out] = Shell("qpdf --show-npages " + Sh(pdf));
  // stoi stops at the line break after the number, so "3\n" gives 3. A failing qpdf gives -1,
  // which matches no expected count.
  return rc == 0 ? std::stoi(out) : -1;
}

TEST_F(ConverterWithGhostscript, PagesAreReportedAsGhostscriptFinishesThem) {
  // The second page changes the page size with setpagedevice, so the reported numbers have to run
  // on to 2 and 3 across a new setup of the device.
  const std::string threePages =
      "%!PS\n/Helvetica findfont 20 scalefont setfont\n"
      "72 700 moveto (one) show showpage\n"
      "<< /PageSize [300 300] >> setpagedevice 72 200 moveto (two) show showpage\n"
      "72 100 moveto (three) show showpage\n";
  // In the last case substr(5) drops the leading "%!PS" line, so the header stands only once. The
  // EndPage there discards the page count and compares the reason code with 2, which prints each
  // page except when the device is being switched off.
  const struct {
    const char* what;
    std::string text;
    O preset;
    bool apart;
    std::vector<std::int32_t> reported;
  } cases[] = {
      {"preset, in this process", threePages, O::ofAllRound, false, {1, 2, 3}},
      {"custom, in a child process", threePages, O::ofCustom, true, {1, 2, 3}},
      // The document's own EndPage takes the place of the hook: no pages are
      // reported and the PDF is as it would be.
      {"own EndPage",
       "%!PS\n<< /EndPage { exch pop 2 ne } >> setpagedevice\n" + threePages.substr(5),
       O::ofAllRound,
       false,
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Input("pages.ps", c.text);
    c_.SetOptimizeFor(c.preset);
    c_.SetStoppable(c.apart);
    // All cases write to the same pages.pdf, so from the second one on there is a PDF to replace.
    c_.SetReplaceExistingPDF(true);
    std::vector<std::int32_t> reported;
    // The handler holds a reference to the list of this round, so it has to be set anew in each
    // round before Execute.
    c_.OnPageDone = [&](TPostScriptToPDF* sender, std::int32_t page) {
      EXPECT_EQ(sender, &c_);
      reported.push_back(page);
    };
    text_.clear();
    ASSERT_TRUE(c_.Execute()) << c_.LastError() << text_;
    EXPECT_EQ(reported, c.reported);
    EXPECT_EQ(PdfPages(c_.PDFFileName()), 3);
    EXPECT_EQ(std::string::npos, text_.find("%%[")) << "a marker reached the messages: " << text_;
    EXPECT_TRUE(TempFolderEmpty());
  }
}

TEST_F(ConverterWithGhostscript, StopEndsARunningJobAndKeepsTheOlderPdf) {
  Input("slow.ps", SlowPostScript(100));
  c_.SetStoppable(true);
  c_.SetReplaceExistingPDF(true);
  WriteAll(c_.PDFFileName(), "older result");
  // Written by the page handler and read by the stopper thread at the same time, hence atomic.
  std::atomic<int> pages{0};
  c_.OnPageDone = [&](TPostScriptToPDF*, std::int32_t page) { pages = page; };
  // Waits for the report of page 2, so the request meets a job that is well under way and not one
  // that has yet to start.
  std::thread stopper([&] {
    while (pages < 2) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    c_.Stop();
  });
  const auto started = std::chrono::steady_clock::now();
  EXPECT_FALSE(c_.Execute());
  const auto took = std::chrono::steady_clock::now() - started;
  // The thread uses the converter and the page counter, so it must have ended before the test goes
  // on with them.
  stopper.join();
  EXPECT_TRUE(c_.Stopped());
  EXPECT_EQ(c_.LastError(), "The conversion of " + (work_ / "slow.ps").string() + " was stopped");
  // 100 pages take about 5 s; stopped after the second the run ends long before.
  EXPECT_LT(took, std::chrono::seconds(3));
  EXPECT_LT(pages, 100);
  EXPECT_EQ("older result", ReadAll(c_.PDFFileName()));
  EXPECT_TRUE(TempFolderEmpty());
  // Hidden part files in the target folder must be gone as well; the check of the temporary folder
  // would not see them.
  for (const auto& e : fs::directory_iterator(work_))
    EXPECT_EQ(e.path().filename().string().rfind(".pqpart", 0), std::string::npos) << e.path();

  // The next run is not stopped by the request of the last one.
  Input("quick.ps", "%!PS\n72 72 moveto showpage\n");
  EXPECT_TRUE(c_.Execute()) << c_.LastError();
  EXPECT_FALSE(c_.Stopped());
}

}  // namespace
}  // namespace pq
