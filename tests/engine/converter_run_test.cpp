// SPDX-License-Identifier: AGPL-3.0-or-later
// The conversion run against the stand-in Ghostscript library: the argument file,
// events, temporary files and what reaches the target name.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <thread>

#include "engine/CPostScriptToPDF.h"
#include "tests/engine/EditOptions.h"
#include "tests/FileText.h"

namespace pq {
namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;
using O = TOptimizeFor;
using test::ReadAll;
using test::WriteAll;

// One recorded handler call. The length is kept apart from the text because the two can differ:
// the bridge's own message about gsapi_exit arrives with 0.
struct Event {
  std::string text;
  int32_t len;
};

// A private temporary folder (with a blank in its name), an input folder outside it,
// and the converter pointed at the stand-in library.
class ConverterRun : public ::testing::Test {
 protected:
  // Each test gets a fresh fixture and so a fresh converter, but the environment belongs to the
  // process. That is why SetUp sets it anew and TearDown clears it. A failed ASSERT here makes the
  // framework skip the test body.
  void SetUp() override {
    // mkdtemp overwrites the six X in place, so the template must be a writable array and not a
    // string literal.
    char t[] = "/tmp/pq run tmp XXXXXX";
    ASSERT_NE(nullptr, ::mkdtemp(t));
    tmp_ = t;
    char w[] = "/tmp/pqrunworkXXXXXX";
    ASSERT_NE(nullptr, ::mkdtemp(w));
    work_ = w;
    ::setenv("TMPDIR", tmp_.c_str(), 1);
    ::setenv("FAKEGS_ARGCOPY", (work_ / "args.copy").c_str(), 1);
    ::unsetenv("FAKEGS_ORDERS");
    ps_ = work_ / "in.ps";
    WriteAll(ps_, "%!PS\nshowpage\n");
    c_.SetGhostScriptPath(FAKEGS_DIR);
    c_.SetGhostScriptDll(FAKEGS_FULL_NAME);
    c_.SetPostScriptFileName(ps_.string());
    c_.OnMessage = [this](TPostScriptToPDF* s, const std::string& b, int32_t n) {
      EXPECT_EQ(&c_, s);
      out_.push_back({b, n});
    };
    c_.OnError = [this](TPostScriptToPDF* s, const std::string& b, int32_t n) {
      EXPECT_EQ(&c_, s);
      err_.push_back({b, n});
    };
  }
  void TearDown() override {
    ::unsetenv("TMPDIR");
    ::unsetenv("FAKEGS_ARGCOPY");
    ::unsetenv("FAKEGS_ORDERS");
    fs::remove_all(tmp_);
    fs::remove_all(work_);
  }

  size_t TempCount() const {
    return static_cast<size_t>(
        std::distance(fs::directory_iterator(tmp_), fs::directory_iterator()));
  }

  // The argument file as the library saw it, split at CR LF (which must end every line).
  Lines ArgumentLines() const {
    const std::string s = ReadAll(work_ / "args.copy");
    Lines lines;
    size_t pos = 0;
    while (pos < s.size()) {
      // For "-q\r\n-dBATCH\r\n" the first find gives 2, so "-q" is taken and pos becomes 4. The
      // next gives 11, and pos becomes 13, the size, which ends the loop.
      size_t e = s.find("\r\n", pos);
      if (e == std::string::npos) {
        // ASSERT macros need a void function, so this records the failure and goes on. The unended
        // rest is dropped, and the caller gets the complete lines before it.
        ADD_FAILURE() << "last line has no CR LF";
        break;
      }
      lines.push_back(s.substr(pos, e - pos));
      pos = e + 2;
    }
    return lines;
  }

  // -sOutputFile= with the unfinished PDF beside the target, reached through this
  // process's descriptor of it (so none of the target folder's bytes reach
  // Ghostscript), and that file, a short name of this process.
  ::testing::AssertionResult IsPartName(const std::string& line) const {
    const std::string head = "-sOutputFile=\"/proc/self/fd/";
    if (line.rfind(head, 0) != 0 || line.size() < head.size() + 2 || line.back() != '"' ||
        line.find_first_not_of("0123456789", head.size()) != line.size() - 1)
      return ::testing::AssertionFailure() << line << " names no descriptor";
    return ::testing::AssertionSuccess();
  }
  // A quoted file in this run's private folder inside the temporary folder.
  ::testing::AssertionResult IsJobFile(const std::string& line, const std::string& name) const {
    return Matches(line, "\"" + tmp_.string() + "/pqjob" + std::to_string(::getpid()) + "-XXXXXX/" +
                             name + "\"");
  }
  static ::testing::AssertionResult Matches(const std::string& line, const std::string& pattern) {
    const size_t x = pattern.find("XXXXXX");
    if (line.size() == pattern.size() && line.compare(0, x, pattern, 0, x) == 0 &&
        line.compare(x + 6, std::string::npos, pattern, x + 6, std::string::npos) == 0)
      return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << line << " is not " << pattern;
  }
  // The two lines after the document: the check that it drew a page.
  static void ExpectPageCheck(const Lines& l) {
    ASSERT_GE(l.size(), 2u);
    EXPECT_EQ("-c", l[l.size() - 2]);
    EXPECT_EQ(0u, l.back().find("\"systemdict begin currentpagedevice /PageCount get 0 eq"))
        << l.back();
  }

  // tmp_ becomes TMPDIR and should be empty after a run; work_ holds the input, the copied
  // argument file and, by default, the PDF.
  fs::path tmp_, work_, ps_;
  TPostScriptToPDF c_;
  std::vector<Event> out_, err_;
};

TEST_F(ConverterRun, PresetArgumentFiles) {
  const std::pair<O, const char*> presets[] = {{O::ofAllRound, "-dPDFSETTINGS=/default"},
                                               {O::ofScreen, "-dPDFSETTINGS=/screen"},
                                               {O::ofPrinter, "-dPDFSETTINGS=/printer"},
                                               {O::ofPress, "-dPDFSETTINGS=/prepress"}};
  for (const auto& [preset, line] : presets) {
    SCOPED_TRACE(line);
    c_.SetOptimizeFor(preset);
    fs::remove(c_.PDFFileName());
    ASSERT_TRUE(c_.Execute()) << c_.LastError();
    const Lines l = ArgumentLines();
    ASSERT_EQ(11u, l.size());
    EXPECT_EQ("-q", l[0]);
    EXPECT_EQ("-dNOPAUSE", l[1]);
    EXPECT_EQ("-dBATCH", l[2]);
    EXPECT_EQ("-sDEVICE=pdfwrite", l[3]);
    EXPECT_TRUE(IsPartName(l[4]));
    EXPECT_EQ(line, l[5]);
    EXPECT_EQ("-c save pop", l[6]);
    EXPECT_EQ("-f", l[7]);
    EXPECT_TRUE(IsJobFile(l[8], "input.ps"));
    ExpectPageCheck(l);
    EXPECT_EQ(0u, TempCount());
  }
}

// Custom settings put the list from WriteSwitches where a preset has its single line, and add
// options.ps in front of input.ps. The prologue has to be run first for its settings to apply to
// the document.
TEST_F(ConverterRun, CustomArgumentFileNamesThePrologueBeforeTheDocument) {
  c_.SetOptimizeFor(O::ofCustom);
  ASSERT_TRUE(c_.Execute()) << c_.LastError();
  const Lines l = ArgumentLines();
  Lines switches;
  c_.WriteSwitches(switches);
  // Five lines stand before the switches. Six follow: "-c save pop", "-f", options.ps, input.ps
  // and the two lines of the page check. The last switch is therefore at size - 7.
  ASSERT_EQ(5 + switches.size() + 6, l.size());
  EXPECT_EQ((Lines{"-q", "-dNOPAUSE", "-dBATCH", "-sDEVICE=pdfwrite"}),
            Lines(l.begin(), l.begin() + 4));
  EXPECT_TRUE(IsPartName(l[4]));
  EXPECT_EQ(switches, Lines(l.begin() + 5, l.begin() + 5 + static_cast<long>(switches.size())));
  EXPECT_EQ("-dASCII85EncodePages=false", l[5]);
  EXPECT_EQ("-dParseDSCCommentsForDocInfo=true", l[l.size() - 7]);
  EXPECT_EQ("-c save pop", l[l.size() - 6]);
  EXPECT_EQ("-f", l[l.size() - 5]);
  EXPECT_TRUE(IsJobFile(l[l.size() - 4], "options.ps"));
  EXPECT_TRUE(IsJobFile(l[l.size() - 3], "input.ps"));
  ExpectPageCheck(l);
  EXPECT_EQ(0u, TempCount());  // the job's folder with prologue, copy and argument file is gone
  EXPECT_TRUE(fs::exists(c_.PDFFileName()));
  // Three entries are expected, and 3 - 2 gives 1. An unfinished .pqpart file left beside the
  // target would make it 2.
  EXPECT_EQ(1, std::distance(fs::directory_iterator(work_), fs::directory_iterator()) - 2)
      << "only in.ps, args.copy and the PDF";
}

// The name out.pdf is not the one derived from in.ps, which would be in.pdf, so finding it shows
// that the given name was used.
TEST_F(ConverterRun, SuccessMovesTheResultToTheTargetName) {
  c_.SetAutoPDFName(false);
  c_.SetPDFFileName((work_ / "out.pdf").string());
  ASSERT_TRUE(c_.Execute()) << c_.LastError();
  EXPECT_TRUE(fs::exists(work_ / "out.pdf"));
  EXPECT_TRUE(fs::exists(ps_));
  EXPECT_EQ(0u, TempCount());
  // Not the private rights of a temporary file.
  const auto perms = fs::status(work_ / "out.pdf").permissions();
  // One of the two read bits is enough: 0640 passes, while 0600, the mode mkstemp gives a file,
  // leaves nothing after the mask.
  EXPECT_NE(fs::perms::none, perms & (fs::perms::group_read | fs::perms::others_read));
}

TEST_F(ConverterRun, FailedJobLeavesNothingUnderTheTargetName) {
  ::setenv("FAKEGS_ORDERS", "out=partial\ncode=-100", 1);
  // One preset with a prologue file and one without, so the clean-up after a failure is checked
  // for both sets of temporary files.
  for (O preset : {O::ofCustom, O::ofAllRound}) {
    c_.SetOptimizeFor(preset);
    EXPECT_FALSE(c_.Execute());
    EXPECT_FALSE(fs::exists(c_.PDFFileName()));
    EXPECT_EQ(0u, TempCount());
  }
  // An existing file of the target name survives a failed run...
  WriteAll(c_.PDFFileName(), "old");
  EXPECT_FALSE(c_.Execute());
  EXPECT_EQ("old", ReadAll(c_.PDFFileName()));
  // ...and a successful one.
  ::unsetenv("FAKEGS_ORDERS");
  // The library has no order to fail any more. The run is refused because the target name is taken
  // and replacing was not asked for.
  EXPECT_FALSE(c_.Execute());
  EXPECT_EQ("old", ReadAll(c_.PDFFileName()));
  EXPECT_EQ(0u, TempCount());
}

TEST_F(ConverterRun, MissingInputOrLibraryFailsAtOnce) {
  c_.SetOptimizeFor(O::ofCustom);
  c_.SetPostScriptFileName((work_ / "missing.ps").string());
  EXPECT_FALSE(c_.Execute());
  // The input is valid again, so the failures that follow come from the library name alone.
  c_.SetPostScriptFileName(ps_.string());
  c_.SetGhostScriptDll("libgs-missing.so");
  EXPECT_FALSE(c_.Execute());
  c_.SetGhostScriptDll("");  // the folder itself is no library
  EXPECT_FALSE(c_.Execute());
  EXPECT_EQ(0u, TempCount());
  EXPECT_TRUE(out_.empty());
  EXPECT_TRUE(err_.empty());
  EXPECT_FALSE(fs::exists(work_ / "args.copy"));
}

TEST_F(ConverterRun, EventsCarryGhostscriptsTextAndTheBridgesMessages) {
  ::setenv("FAKEGS_ORDERS", "out=to out\nerr=to err", 1);
  EXPECT_TRUE(c_.Execute());
  ASSERT_EQ(1u, out_.size());
  EXPECT_EQ("to out", out_[0].text);
  // The length counts the bytes of the text: "to out" has 6.
  EXPECT_EQ(6, out_[0].len);
  ASSERT_EQ(1u, err_.size());
  EXPECT_EQ("to err", err_[0].text);

  out_.clear();
  // Without this the second run could fail because of the first run's PDF and would not show the
  // effect of the missing function.
  fs::remove(c_.PDFFileName());
  c_.SetGhostScriptDll(FAKEGS_NO_EXIT_NAME);
  EXPECT_FALSE(c_.Execute());
  ASSERT_EQ(1u, out_.size());
  EXPECT_EQ("Could not load API function in GhostScript: gsapi_exit!", out_[0].text);
  EXPECT_EQ(0, out_[0].len);
  EXPECT_FALSE(fs::exists(c_.PDFFileName()));
  EXPECT_EQ(0u, TempCount());
}

// Ghostscript takes its temporary folder from TMPDIR. Alone in the process the
// job runs here with TMPDIR set to its own folder for the time of the job; with
// another thread running it runs apart, and this process's environment stays.
TEST_F(ConverterRun, TheJobsTemporaryFolderNeverChangesTheEnvironmentOfOtherThreads) {
  ::setenv("FAKEGS_ORDERS", "out=x", 1);
  std::string seen;
  c_.OnMessage = [&](TPostScriptToPDF*, const std::string&, int32_t) {
    seen = std::getenv("TMPDIR");
  };
  ASSERT_TRUE(c_.Execute()) << c_.LastError();
  EXPECT_EQ(seen.rfind(tmp_.string() + "/pqjob", 0), 0u) << seen;

  std::atomic<bool> done{false};
  std::thread other([&] {
    while (!done) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  });
  fs::remove(c_.PDFFileName());
  seen.clear();
  const bool ok = c_.Execute();
  done = true;
  other.join();
  EXPECT_TRUE(ok) << c_.LastError();
  EXPECT_EQ(seen, tmp_.string()) << "the job ran apart";
  EXPECT_EQ(std::getenv("TMPDIR"), tmp_.string());
  EXPECT_EQ(0u, TempCount());
}

// The order in=4 makes the library ask for 4 bytes and report what it got as "got[count]:bytes".
TEST_F(ConverterRun, InputRequestsGoToOnInputNeeded) {
  ::setenv("FAKEGS_ORDERS", "in=4", 1);
  EXPECT_TRUE(c_.Execute());  // no handler: end of input
  ASSERT_EQ(1u, out_.size());
  EXPECT_EQ("got[0]:", out_[0].text);

  out_.clear();
  fs::remove(c_.PDFFileName());
  c_.OnInputNeeded = [](TPostScriptToPDF*, std::string& buf, int32_t len) {
    EXPECT_EQ(4, len);
    buf = "abcdefgh";  // more than asked: only len bytes are taken
    // The returned count is capped as well as the text: 8 is claimed for a request of 4, and the
    // library sees "got[4]:abcd".
    return 8;
  };
  EXPECT_TRUE(c_.Execute());
  ASSERT_EQ(1u, out_.size());
  EXPECT_EQ("got[4]:abcd", out_[0].text);
}

// The handler is called from within the library's C interface, which an exception must not unwind.
// Execute has to turn it into a plain false; an exception that came out of it would fail this
// test.
TEST_F(ConverterRun, AThrowingHandlerFailsTheRunAndStaysInside) {
  ::setenv("FAKEGS_ORDERS", "out=x", 1);
  c_.OnMessage = [](TPostScriptToPDF*, const std::string&, int32_t) {
    throw std::runtime_error("handler");
  };
  EXPECT_FALSE(c_.Execute());
  EXPECT_FALSE(fs::exists(c_.PDFFileName()));
  EXPECT_EQ(0u, TempCount());
}

// Deleting is off unless asked for: the test of the target name above finds its input still there
// after a successful run.
TEST_F(ConverterRun, DeletePSFileRemovesTheInput) {
  c_.SetDeletePSFile(true);
  EXPECT_TRUE(c_.Execute());
  EXPECT_FALSE(fs::exists(ps_));
  EXPECT_TRUE(fs::exists(c_.PDFFileName()));
}

TEST_F(ConverterRun, NamesWithQuotesAndPercentSignsAreEscaped) {
  const fs::path odd = tmp_ / "a \"q\" 100%";
  fs::create_directory(odd);
  ::setenv("TMPDIR", odd.c_str(), 1);
  const fs::path oddWork = work_ / "b \"r\" 5%";
  fs::create_directory(oddWork);
  fs::copy_file(ps_, oddWork / "in.ps");
  c_.SetPostScriptFileName((oddWork / "in.ps").string());
  ASSERT_TRUE(c_.Execute()) << c_.LastError();
  const Lines l = ArgumentLines();
  const std::string tmpEsc = tmp_.string() + "/a \\\"q\\\" 100%";
  EXPECT_TRUE(IsPartName(l[4]));
  EXPECT_EQ(0u, l[8].rfind("\"" + tmpEsc + "/pqjob", 0)) << l[8];
  EXPECT_TRUE(fs::is_empty(odd));
  EXPECT_EQ(0u, ReadAll(oddWork / "in.pdf").rfind("%PDF-1.4 stand-in\n", 0));
}

// Writing beyond a size limit fails (EFBIG) instead of killing the process.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &old_);
    // The signal is ignored before the limit drops, because its default action ends the process.
    // The destructor goes the other way round: first the limit, then the handler.
    oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit l = old_;
    // Only the soft limit is lowered. An ordinary process could not raise a lowered hard limit
    // again, and the destructor has to restore the old value.
    l.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &l);
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &old_);
    std::signal(SIGXFSZ, oldHandler_);
  }

 private:
  rlimit old_{};
  void (*oldHandler_)(int);
};

TEST_F(ConverterRun, AFailedWriteOfPrologueOrArgumentFileLeavesNoTemporaryFile) {
  c_.SetOptimizeFor(O::ofCustom);
  EditOptions(c_, [&](TJobOptions& o) {
    o.AlwaysEmbed = "Tahoma,Tahoma-Bold,TimesNewRoman,TimesNewRoman-Italic,Arial,Courier";
  });
  // 100 bytes: the prologue cannot be written. 600 bytes: the prologue can, the
  // argument file with its fifty switches cannot.
  for (rlim_t limit : {100, 600}) {
    SCOPED_TRACE(limit);
    bool threw = false;
    {
      FileSizeLimit guard(limit);
      try {
        c_.Execute();
      } catch (const std::exception&) {
        threw = true;
      }
    }
    EXPECT_TRUE(threw);
    EXPECT_EQ(0u, TempCount());
    EXPECT_FALSE(fs::exists(c_.PDFFileName()));
    EXPECT_FALSE(fs::exists(work_ / "args.copy"));  // Ghostscript never ran
  }
}

TEST_F(ConverterRun, ViewerIsStartedAndNotWaitedFor) {
  const fs::path bin = work_ / "bin";
  fs::create_directory(bin);
  const fs::path record = work_ / "opened.txt";
  WriteAll(bin / "xdg-open",
           "#!/bin/sh\nout=$(readlink /proc/$$/fd/1)\n"
           "printf '%s|%s' \"$1\" \"$out\" > '" +
               record.string() + ".part'\nmv '" + record.string() + ".part' '" + record.string() +
               "'\nsleep 5\n");
  fs::permissions(bin / "xdg-open", fs::perms::owner_all);
  // The value is copied at once, because the setenv that follows may invalidate the pointer getenv
  // returned.
  const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
  ::setenv("PATH", (bin.string() + ":" + oldPath).c_str(), 1);

  c_.SetExecuteViewer(true);
  const auto start = std::chrono::steady_clock::now();
  const bool ok = c_.Execute();
  const auto took = std::chrono::steady_clock::now() - start;
  ::setenv("PATH", oldPath.c_str(), 1);
  EXPECT_TRUE(ok);
  EXPECT_EQ(c_.ViewerProblem(), "");
  EXPECT_LT(took, std::chrono::seconds(3));
  // The viewer runs on its own, so its record may come after Execute returns. The loop waits up to
  // 100 times 50 ms, 5 seconds in all.
  for (int i = 0; i < 100 && !fs::exists(record); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  // The viewer got the PDF and none of our output channels.
  EXPECT_EQ(c_.PDFFileName() + "|/dev/null", ReadAll(record));

  // A failed run opens nothing, not even an older file of the target name.
  fs::remove(record);
  ::setenv("FAKEGS_ORDERS", "code=-100", 1);
  ::setenv("PATH", (bin.string() + ":" + oldPath).c_str(), 1);
  EXPECT_FALSE(c_.Execute());
  ::setenv("PATH", oldPath.c_str(), 1);
  // That nothing was started can be seen only by waiting: a viewer started by mistake gets 300 ms
  // to leave its record.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_FALSE(fs::exists(record));
}

// No xdg-open to start: the PDF is made all the same and the run says why it
// stays unopened; a run without the viewer asked for says nothing.
TEST_F(ConverterRun, MissingViewerIsSaidAndThePdfIsKept) {
  const fs::path empty = work_ / "nothing-here";
  fs::create_directory(empty);
  const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
  ::setenv("PATH", empty.c_str(), 1);
  c_.SetExecuteViewer(true);
  const bool ok = c_.Execute();
  const std::string asked = c_.ViewerProblem();
  const bool made = fs::exists(c_.PDFFileName());
  c_.SetExecuteViewer(false);
  c_.SetReplaceExistingPDF(true);
  const bool quiet = c_.Execute();
  ::setenv("PATH", oldPath.c_str(), 1);
  EXPECT_TRUE(ok) << c_.LastError();
  EXPECT_TRUE(made);
  EXPECT_EQ(asked, "No PDF viewer was found to open " + c_.PDFFileName() +
                       ": xdg-open is not installed (Debian package xdg-utils)");
  EXPECT_TRUE(quiet);
  EXPECT_EQ(c_.ViewerProblem(), "");

  // An xdg-open that finds no application for PDF files (its status 3): said too.
  WriteAll(empty / "xdg-open", "#!/bin/sh\nexit 3\n");
  fs::permissions(empty / "xdg-open", fs::perms::owner_all);
  ::setenv("PATH", empty.c_str(), 1);
  c_.SetExecuteViewer(true);
  const bool unset = c_.Execute();
  ::setenv("PATH", oldPath.c_str(), 1);
  EXPECT_TRUE(unset) << c_.LastError();
  EXPECT_EQ(c_.ViewerProblem(), "No PDF viewer is set up to open " + c_.PDFFileName() +
                                    " (xdg-open found no application for it, exit status 3)");
}

}  // namespace
}  // namespace pq
