// SPDX-License-Identifier: AGPL-3.0-or-later
// Every kind of mark, written into a PostScript file by the writers, converted by
// the converter on the real Ghostscript and read back from the PDF with qpdf's JSON.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "TestFiles.h"
#include "engine/CPostScriptToPDF.h"
#include "pdfmarks/DocMarks.h"
#include "pdfmarks/LinkMarks.h"
#include "pdfmarks/OutlineMarks.h"

extern char** environ;

namespace pq {
namespace {

using nlohmann::json;
using test::ReadAll;
using test::ScratchDir;
using test::WriteAll;

// Runs a program (no shell) with its standard output in a file; its exit code.
int RunProgram(const std::vector<std::string>& args, const std::string& stdoutFile) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, stdoutFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  pid_t pid = 0;
  int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Three Letter pages, each with its number on it.
const char kDocument[] =
    "%!PS-Adobe-3.0\n"
    "<< /PageSize [612 792] >> setpagedevice\n"
    "/Helvetica findfont 24 scalefont setfont\n"
    "72 720 moveto (Page 1) show showpage\n"
    "72 720 moveto (Page 2) show showpage\n"
    "72 720 moveto (Page 3) show showpage\n";

// German, Greek and Japanese in one title.
const std::string kTitle =
    "Gr\xC3\xBC\xC3\x9F"
    "e \xCE\x95\xCE\xBB\xCE\xBB\xCE\xAC\xCE\xB4\xCE\xB1 "
    "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E";

class MarksToPdf : public ::testing::Test {
 protected:
  void SetUp() override {
    ps_ = dir_.File("doc.ps");
    pdf_ = dir_.File("doc.pdf");
    WriteAll(ps_, kDocument);

    // The order of a Word conversion: view, document information, links, outline.
    WriteDocView(ps_, 792, {TOpenPanel::opBookmarksAndPage, 2, 11});

    TDocumentInfo info;
    info.Creator = "Microsoft Word 11.0";
    info.Title = kTitle;
    info.Subject = "Marks (all kinds) \\ test";
    info.Author = "Ann Author";
    info.Created = TOfficeDateTime{2006, 3, 15, 14, 30, 5};  // no ModDate
    AppendMarks(ps_, DocInfoBlock(info));

    TMarkBlock links;
    TLinkAppearance web =
        GetLinkAppearance(TLinkRectangle::lrInvisible, TLinkLineStyle::lsSolid, 1);
    WriteLinkMark(links, 72, 700, 144, 712, 1, web.Border, web.Color, TLinkKind::lkWebAddress,
                  "(http://example.org/stra\xC3\x9F"
                  "e)");
    TLinkAppearance page = GetLinkAppearance(TLinkRectangle::lrThick, TLinkLineStyle::lsDashed, 5);
    WriteLinkMark(links, 72, 600, 200, 620, 1, page.Border, page.Color, TLinkKind::lkPage, "3");
    TLinkAppearance file =
        GetLinkAppearance(TLinkRectangle::lrThin, TLinkLineStyle::lsSolid, std::nullopt);
    WriteLinkMark(links, 0, 500, 144, 512, 2, file.Border, file.Color, TLinkKind::lkFile,
                  "[/srv/Caf\xC3\xA9 (1).doc]");
    WriteLinkMark(links, 72, -1, 144, 12, 2, file.Border, file.Color, TLinkKind::lkPage, "1");
    PrependMarks(ps_, links);

    TMarkBlock outline;
    WriteWordOutlineMark(outline, kTitle, 1, 2);
    WriteWordOutlineMark(outline, "a) b\\c (d", 2, 0);
    WriteWordOutlineMark(outline, "Third", 3, 0);
    WriteSlideOutlineMark(outline, "", 3);
    PrependMarks(ps_, outline);

    // Converted as the program converts: the converter component, run through
    // the bridge library on Ghostscript's library.
    TPostScriptToPDF converter;
    std::string messages;
    converter.OnMessage = [&](TPostScriptToPDF*, const std::string& b, std::int32_t) {
      messages += b;
    };
    converter.OnError = [&](TPostScriptToPDF*, const std::string& b, std::int32_t) {
      messages += b;
    };
    ASSERT_TRUE(converter.FindGhostscript()) << "no Ghostscript library found";
    converter.SetPostScriptFileName(ps_);
    ASSERT_EQ(converter.PDFFileName(), pdf_);
    ASSERT_TRUE(converter.Execute()) << messages;
    ASSERT_EQ(RunProgram({"qpdf", "--check", pdf_}, dir_.File("check.out")), 0)
        << ReadAll(dir_.File("check.out"));
    ASSERT_EQ(RunProgram({"qpdf", "--json=2", pdf_}, dir_.File("pdf.json")), 0);
    pdfJson_ = json::parse(ReadAll(dir_.File("pdf.json")));
    objects_ = pdfJson_["qpdf"][1];
    for (const json& p : pdfJson_["pages"])
      pageOf_[p["object"].get<std::string>()] = p["pageposfrom1"].get<int>();
  }

  // An object by reference, or the value itself when it is direct.
  const json& Resolve(const json& v) {
    if (v.is_string() && objects_.contains("obj:" + v.get<std::string>()))
      return objects_["obj:" + v.get<std::string>()]["value"];
    return v;
  }
  const json& Catalog() { return Resolve(objects_["trailer"]["value"]["/Root"]); }
  const json& Info() { return Resolve(objects_["trailer"]["value"]["/Info"]); }
  std::vector<json> Annotations(int page) {
    std::vector<json> result;
    const json& p = Resolve(pdfJson_["pages"][page - 1]["object"]);
    if (p.contains("/Annots"))
      for (const json& a : Resolve(p["/Annots"])) result.push_back(Resolve(a));
    return result;
  }

  ScratchDir dir_;
  std::string ps_, pdf_;
  json pdfJson_, objects_;
  std::map<std::string, int> pageOf_;
};

TEST_F(MarksToPdf, OutlineTitlesPagesAndClosedParent) {
  const json& outlines = pdfJson_["outlines"];
  ASSERT_EQ(outlines.size(), 2u);
  EXPECT_EQ(outlines[0]["title"], kTitle);
  EXPECT_EQ(outlines[0]["destpageposfrom1"], 1);
  EXPECT_EQ(outlines[0]["open"], false);  // negative count: starts closed
  ASSERT_EQ(outlines[0]["kids"].size(), 2u);
  EXPECT_EQ(outlines[0]["kids"][0]["title"], "a) b\\c (d");
  EXPECT_EQ(outlines[0]["kids"][0]["destpageposfrom1"], 2);
  EXPECT_EQ(outlines[0]["kids"][1]["title"], "Third");
  EXPECT_EQ(outlines[0]["kids"][1]["destpageposfrom1"], 3);
  EXPECT_EQ(outlines[1]["title"], "");
  EXPECT_EQ(outlines[1]["destpageposfrom1"], 3);
  EXPECT_EQ(outlines[1]["kids"].size(), 0u);
  const json& first = Resolve(outlines[0]["object"]);
  EXPECT_EQ(first["/Count"], -2);
  EXPECT_EQ(first["/Title"], "u:" + kTitle);
}

TEST_F(MarksToPdf, LinkRectanglesBordersColoursAndActions) {
  std::vector<json> page1 = Annotations(1);
  ASSERT_EQ(page1.size(), 2u);
  const json& web = page1[0];
  EXPECT_EQ(web["/Subtype"], "/Link");
  EXPECT_EQ(web["/Rect"], json({72, 700, 144, 712}));
  EXPECT_EQ(web["/Border"], json({0, 0, 0}));
  EXPECT_EQ(web["/C"], json({0, 0, 1}));
  EXPECT_EQ(web["/H"], "/I");
  EXPECT_EQ(web["/A"]["/S"], "/URI");
  // Brackets gone, the non-ASCII letter percent-encoded.
  EXPECT_EQ(web["/A"]["/URI"], "u:http://example.org/stra%C3%9Fe");

  const json& page = page1[1];
  EXPECT_EQ(page["/Rect"], json({72, 600, 200, 620}));
  EXPECT_EQ(page["/Border"], json({0, 0, 2, {3, 2}}));
  EXPECT_EQ(page["/C"], json({1, 0, 0}));
  ASSERT_TRUE(page.contains("/Dest"));
  EXPECT_EQ(pageOf_[Resolve(page["/Dest"])[0].get<std::string>()], 3);
  EXPECT_EQ(Resolve(page["/Dest"])[1], "/Fit");

  // The negative link is absent; the one with a zero coordinate is there.
  std::vector<json> page2 = Annotations(2);
  ASSERT_EQ(page2.size(), 1u);
  const json& launch = page2[0];
  EXPECT_EQ(launch["/Rect"], json({0, 500, 144, 512}));
  EXPECT_EQ(launch["/Border"], json({0, 0, 1}));
  EXPECT_FALSE(launch.contains("/C"));  // no colour chosen
  EXPECT_EQ(launch["/A"]["/S"], "/Launch");
  // The path's UTF-8 bytes (C3 A9), which qpdf shows one PDFDocEncoding
  // character per byte.
  EXPECT_EQ(launch["/A"]["/F"], "u:/srv/Caf\xC3\x83\xC2\xA9 (1).doc");
  EXPECT_TRUE(Annotations(3).empty());
}

TEST_F(MarksToPdf, DocumentInformation) {
  const json& info = Info();
  EXPECT_EQ(info["/Creator"], "u:Microsoft Word 11.0");
  EXPECT_EQ(info["/Title"], "u:" + kTitle);
  EXPECT_EQ(info["/Subject"], "u:Marks (all kinds) \\ test");
  EXPECT_EQ(info["/Author"], "u:Ann Author");
  EXPECT_EQ(info["/Keywords"], "u:");
  EXPECT_EQ(info["/CreationDate"], "u:D:20060315143005");
  // Ghostscript 10 writes its own producer and modification date whatever the
  // mark says; the mark's line is still in the PostScript file.
  EXPECT_NE(ReadAll(ps_).find(std::string("/Producer (Pelquin Writer - ") + kMakerWebAddress + ")"),
            std::string::npos);
  EXPECT_TRUE(info.contains("/Producer"));
}

TEST_F(MarksToPdf, PageModeAndOpenAction) {
  const json& catalog = Catalog();
  EXPECT_EQ(catalog["/PageMode"], "/UseOutlines");
  const json& open = Resolve(catalog["/OpenAction"]);
  ASSERT_TRUE(open.is_array());
  ASSERT_EQ(open.size(), 3u);
  EXPECT_EQ(pageOf_[open[0].get<std::string>()], 2);
  EXPECT_EQ(open[1], "/FitH");
  EXPECT_EQ(open[2], 796);
}

}  // namespace
}  // namespace pq
