// SPDX-License-Identifier: AGPL-3.0-or-later
// The PostScript file kept beside an Office document: an earlier one of ours
// is replaced, anything else of the user's stays, links are not followed, and
// the copy has the document's rights.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "FileText.h"
#include "TempFolder.h"
#include "office/PrintedPdf.h"
#include "workflow/OfficeJob.h"

namespace pq {
namespace {

namespace fs = std::filesystem;

class TFeedback final : public IRunFeedback {
 public:
  bool Answer = false;
  std::vector<std::string> Errors, Questions;
  void ShowError(const std::string& Text) override { Errors.push_back(Text); }
  bool AskYesNo(const std::string& Text) override {
    Questions.push_back(Text);
    return Answer;
  }
  void ShowStatus(const std::string&) override {}
  void ShowProgress(const std::string&, int) override {}
  void ProcessMessages() override {}
  void ClearMessages() override {}
};

class KeptPostScript : public ::testing::Test {
 protected:
  void SetUp() override {
    doc_ = dir_.File("report.docx");
    std::ofstream(doc_) << "document";
    ::chmod(doc_.c_str(), 0640);
    printed_ = dir_.File("printed.ps");
    // Marks stand in front of the job's own procedures.
    std::ofstream(printed_) << "[ /Title (x) /OUT pdfmark\n" << PrintedPdfProcedures() << "new";
  }
  std::string Text(const std::string& Name) const { return test::ReadAll(dir_.File(Name)); }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_.Path())) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }

  test::TTempFolder dir_{"pq kept"};
  std::string doc_, printed_;
  TFeedback feedback_;
};

TEST_F(KeptPostScript, NewNameOursReplacedOthersKept) {
  // Nothing there yet: the document's name with .ps, with its rights.
  EXPECT_EQ(dir_.File("report.ps"), KeepPostScript(printed_, doc_, false, feedback_));
  EXPECT_EQ(static_cast<fs::perms>(0640), fs::status(dir_.File("report.ps")).permissions());
  EXPECT_TRUE(IsPrintedPostScript(dir_.File("report.ps")));
  // An earlier run's file is replaced without a word.
  EXPECT_EQ(dir_.File("report.ps"), KeepPostScript(printed_, doc_, false, feedback_));
  EXPECT_TRUE(feedback_.Errors.empty());
  // The user's own file stays; the copy takes the next free name and says so.
  std::ofstream(dir_.File("report.ps"), std::ios::trunc) << "%!PS hand-written";
  std::ofstream(dir_.File("report (2).ps")) << "%!PS also the user's";
  EXPECT_EQ(dir_.File("report (3).ps"), KeepPostScript(printed_, doc_, false, feedback_));
  EXPECT_EQ("%!PS hand-written", Text("report.ps"));
  EXPECT_EQ("%!PS also the user's", Text("report (2).ps"));
  ASSERT_EQ(1u, feedback_.Errors.size());
  EXPECT_NE(std::string::npos, feedback_.Errors[0].find("report (3).ps"));
  EXPECT_TRUE(feedback_.Questions.empty()) << "nobody to ask";
  // The next run replaces its own numbered copy rather than adding another.
  EXPECT_EQ(dir_.File("report (3).ps"), KeepPostScript(printed_, doc_, false, feedback_));
  // No partial file is left beside them.
  EXPECT_EQ((std::vector<std::string>{"printed.ps", "report (2).ps", "report (3).ps", "report.docx",
                                      "report.ps"}),
            Names());
}

TEST_F(KeptPostScript, TheWindowAsksBeforeOverwriting) {
  std::ofstream(dir_.File("report.ps")) << "%!PS hand-written";
  feedback_.Answer = true;
  EXPECT_EQ(dir_.File("report.ps"), KeepPostScript(printed_, doc_, true, feedback_));
  EXPECT_EQ(1u, feedback_.Questions.size());
  EXPECT_TRUE(IsPrintedPostScript(dir_.File("report.ps")));
}

TEST_F(KeptPostScript, APlantedLinkIsNotFollowed) {
  const std::string victim = dir_.File("victim");
  std::ofstream(victim) << "precious";
  fs::create_symlink(victim, dir_.File("report.ps"));
  EXPECT_EQ(dir_.File("report (2).ps"), KeepPostScript(printed_, doc_, false, feedback_));
  EXPECT_EQ("precious", Text("victim"));
  EXPECT_TRUE(fs::is_symlink(dir_.File("report.ps")));
}

TEST_F(KeptPostScript, JobFolderIsPrivateAndGoes) {
  std::string folder;
  {
    TOfficeJobFolder job;
    folder = fs::path(job.PostScriptFile()).parent_path();
    EXPECT_EQ(static_cast<fs::perms>(0700), fs::status(folder).permissions());
    std::ofstream(job.PostScriptFile()) << "x";
  }
  EXPECT_FALSE(fs::exists(folder));
}

}  // namespace
}  // namespace pq
