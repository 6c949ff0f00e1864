// SPDX-License-Identifier: AGPL-3.0-or-later
// The bridge against stand-in Ghostscript libraries built next to this test.
#include <algorithm>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bridge/pqbridge.h"

namespace {

// Checks CallGS and CallGSWithCallbacks against fake libraries that are steered by arguments such
// as "code=0" or "out=text". Each write that reaches OutProc or ErrProc is kept as a Received, and
// the calls made into the library are read back from the file named by FAKEGS_LOG. Callbacks and
// buffers are global and outlive a test, so the fixture resets them before each one.
struct Received {
  std::string text;
  int32_t len;
  bool libStillLoaded;
};

std::vector<Received> gOut;
std::vector<Received> gErr;
std::string gInput;  // what the input callback hands out
const char* gWatchedLib = nullptr;

// RTLD_NOLOAD gives a handle only for a library that is already in the process, so asking does not
// load it. That handle counts as a reference of its own and must be closed again, or the check
// itself would keep the library loaded.
bool IsLoaded(const char* path) {
  void* h = ::dlopen(path, RTLD_NOW | RTLD_NOLOAD);
  if (!h) return false;
  ::dlclose(h);
  return true;
}

// Hands out at most len bytes and leaves gInput as it is, so a second request would get the same
// bytes again.
int32_t InProc(char* buffer, int32_t len) {
  int32_t n = std::min<int32_t>(len, static_cast<int32_t>(gInput.size()));
  gInput.copy(buffer, static_cast<size_t>(n));
  return n;
}

Received Take(const char* text, int32_t len) {
  // Ghostscript's text is counted; the bridge's own messages come zero-terminated with 0.
  std::string s = len > 0 ? std::string(text, static_cast<size_t>(len)) : std::string(text);
  // The library is looked up during the callback because it is expected to be gone once CallGS
  // returns; only here can a message sent before the unload be told from one sent after it.
  return {s, len, gWatchedLib && IsLoaded(gWatchedLib)};
}
void OutProc(const char* text, int32_t len) { gOut.push_back(Take(text, len)); }
void ErrProc(const char* text, int32_t len) { gErr.push_back(Take(text, len)); }

class BridgeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gOut.clear();
    gErr.clear();
    gInput.clear();
    gWatchedLib = nullptr;
    // The process id keeps test programs that run at the same time from sharing a log.
    log_ = std::filesystem::temp_directory_path() /
           ("pqbridge_log_" + std::to_string(::getpid()) + ".txt");
    std::filesystem::remove(log_);
    ::setenv("FAKEGS_LOG", log_.c_str(), 1);
    ::unsetenv("FAKEGS_ORDERS");
    InstallCallBacks(InProc, OutProc, ErrProc);
  }
  void TearDown() override {
    std::filesystem::remove(log_);
    ::unsetenv("FAKEGS_LOG");
  }

  // gWatchedLib is set before the call so that Take can look for this very library while callbacks
  // arrive. The unload check runs after every call made here, so it covers the failing paths as
  // well as the successful ones.
  int32_t Run(const char* lib, std::vector<std::string> args) {
    args.insert(args.begin(), "gs");
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    gWatchedLib = lib;
    int32_t r = CallGS(lib, static_cast<int32_t>(argv.size()), argv.data());
    EXPECT_FALSE(IsLoaded(lib)) << "library still loaded after CallGS";
    return r;
  }

  // Gives an empty string when the file does not exist, which is how a test sees that the library
  // logged nothing.
  std::string Log() const {
    std::ifstream in(log_);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }

  std::filesystem::path log_;
};

TEST_F(BridgeTest, NotALibraryIsReportedWithLengthZero) {
  // An existing file that is no shared library and a path that does not exist must end in the same
  // message.
  const std::string notLib = std::string(PQ_SOURCE_DIR_FOR_TEST) + "/tests/bridge/fakegs.c";
  for (const std::string& path : {notLib, std::string("/nonexistent/libgs.so.10")}) {
    gOut.clear();
    EXPECT_EQ(0, Run(path.c_str(), {}));
    ASSERT_EQ(1u, gOut.size()) << path;
    EXPECT_EQ("Could not load GhostScript!", gOut[0].text);
    EXPECT_EQ(0, gOut[0].len);
    EXPECT_TRUE(gErr.empty());
  }
}

TEST_F(BridgeTest, MissingFunctionIsNamedAfterTheLibraryIsUnloaded) {
  struct Case {
    const char* lib;
    const char* name;
  } cases[] = {
      {FAKEGS_NO_gsapi_new_instance, "gsapi_new_instance"},
      {FAKEGS_NO_gsapi_set_stdio, "gsapi_set_stdio"},
      {FAKEGS_NO_gsapi_init_with_args, "gsapi_init_with_args"},
      {FAKEGS_NO_gsapi_run_string, "gsapi_run_string"},
      {FAKEGS_NO_gsapi_exit, "gsapi_exit"},
      {FAKEGS_NO_gsapi_delete_instance, "gsapi_delete_instance"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gOut.clear();
    // Starts each case without a log, so that the empty log expected below speaks for this library
    // alone.
    std::filesystem::remove(log_);
    EXPECT_EQ(0, Run(c.lib, {"out=should not run"}));
    ASSERT_EQ(1u, gOut.size());
    EXPECT_EQ(std::string("Could not load API function in GhostScript: ") + c.name + "!",
              gOut[0].text);
    EXPECT_EQ(0, gOut[0].len);
    EXPECT_FALSE(gOut[0].libStillLoaded);
    EXPECT_EQ("", Log());  // no function was called
  }
}

TEST_F(BridgeTest, FailingNewInstanceIsReportedAndNothingElseRuns) {
  EXPECT_EQ(0, Run(FAKEGS_NEWFAILS, {"out=should not run"}));
  ASSERT_EQ(1u, gOut.size());
  EXPECT_EQ("Error calling API function in GhostScript: gsapi_new_instance!", gOut[0].text);
  EXPECT_EQ(0, gOut[0].len);
  EXPECT_FALSE(gOut[0].libStillLoaded);
  // With no instance made there is nothing to exit or delete, so the log ends after the first
  // call.
  EXPECT_EQ("new_instance handle\n", Log());
}

TEST_F(BridgeTest, ResultFollowsGhostscriptCodes) {
  // argc is 3 because Run puts "gs" before the two arguments of each case.
  const std::string all =
      "new_instance handle\nset_stdio\ninit argc=3\nrun_string 0 systemdict /start get exec\n"
      "exit\ndelete_instance\n";
  const std::string noRun = "new_instance handle\nset_stdio\ninit argc=3\nexit\ndelete_instance\n";
  // "code" is the result of init and "run" that of run_string. Only code=0 leads on to run_string,
  // whose 0 or -101 then gives 1. A positive code is no success either: code=1 gives 0 and start
  // is not run, but exit and delete_instance still follow.
  struct Case {
    std::vector<std::string> args;
    int32_t result;
    std::string log;
  } cases[] = {
      {{"code=0", "run=0"}, 1, all},
      {{"code=0", "run=-101"}, 1, all},
      {{"code=0", "run=-1"}, 0, all},
      {{"code=-101", "run=0"}, 1, noRun},  // quit: already done, start is not run
      {{"code=-100", "run=0"}, 0, noRun},  // fatal: still exit and delete
      {{"code=-15", "run=0"}, 0, noRun},
      {{"code=1", "run=0"}, 0, noRun},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + c.args[1]);
    std::filesystem::remove(log_);
    EXPECT_EQ(c.result, Run(FAKEGS_FULL, c.args));
    EXPECT_EQ(c.log, Log());
  }
}

TEST_F(BridgeTest, OutputAndErrorAreRoutedWithTheirLengths) {
  EXPECT_EQ(1, Run(FAKEGS_FULL, {"out=to stdout", "err=to stderr", "out=again"}));
  ASSERT_EQ(2u, gOut.size());
  EXPECT_EQ("to stdout", gOut[0].text);
  // 9 counts the characters of "to stdout" without a terminating zero.
  EXPECT_EQ(9, gOut[0].len);
  EXPECT_EQ("again", gOut[1].text);
  ASSERT_EQ(1u, gErr.size());
  EXPECT_EQ("to stderr", gErr[0].text);
  EXPECT_EQ(9, gErr[0].len);
}

TEST_F(BridgeTest, EmptyWritesAreNotMistakenForMessages) {
  EXPECT_EQ(1, Run(FAKEGS_FULL, {"empty", "out=after"}));
  // Length 0 marks the bridge's own zero-terminated messages, so an empty write passed on would
  // look like one of them. A single entry shows that it was dropped.
  ASSERT_EQ(1u, gOut.size());
  EXPECT_EQ("after", gOut[0].text);
  EXPECT_TRUE(gErr.empty());
}

TEST_F(BridgeTest, InputRequestsReachTheInputCallback) {
  gInput = "abc";
  EXPECT_EQ(1, Run(FAKEGS_FULL, {"in=16"}));
  ASSERT_EQ(1u, gOut.size());
  // InProc returns 3 for "abc", and the library sends that count and the bytes back as output.
  EXPECT_EQ("got[3]:abc", gOut[0].text);
}

TEST_F(BridgeTest, JobWithoutCallbacksIsRefused) {
  // Overwrites what SetUp stored; the SetUp of the next test installs the usual callbacks again.
  InstallCallBacks(nullptr, nullptr, nullptr);
  EXPECT_EQ(0, Run(FAKEGS_FULL, {"out=x"}));
  EXPECT_EQ("", Log());  // Ghostscript was never started
}

TEST_F(BridgeTest, LaterInstallReplacesCallbacks) {
  // Static, because a lambda passed as a plain function pointer cannot capture a local variable.
  static std::string other;
  InstallCallBacks(
      InProc, [](const char* t, int32_t n) { other.assign(t, static_cast<size_t>(n)); }, ErrProc);
  EXPECT_EQ(1, Run(FAKEGS_FULL, {"out=second"}));
  EXPECT_EQ("second", other);
  EXPECT_TRUE(gOut.empty());
}

// Jobs with callbacks of their own: each callback gets its job's context, and
// what InstallCallBacks stored is not used.
TEST_F(BridgeTest, AJobsOwnCallbacksGetItsContext) {
  struct Job {
    std::string out, err, input = "xy";
  } a, b;
  // One set of functions serves both jobs; only Context differs, and it is filled in before each
  // call.
  TGSJobCallbacks callbacks{};
  callbacks.StdIn = [](void* c, char* buffer, int32_t len) {
    Job& j = *static_cast<Job*>(c);
    const int32_t n = std::min<int32_t>(len, static_cast<int32_t>(j.input.size()));
    j.input.copy(buffer, static_cast<size_t>(n));
    return n;
  };
  callbacks.StdOut = [](void* c, const char* t, int32_t n) {
    // Accepts length 0 as zero-terminated text, which the load failure at the end of this test
    // relies on.
    static_cast<Job*>(c)->out += n > 0 ? std::string(t, static_cast<size_t>(n)) : std::string(t);
  };
  callbacks.StdErr = [](void* c, const char* t, int32_t n) {
    static_cast<Job*>(c)->err.append(t, static_cast<size_t>(n));
  };
  auto run = [&](Job& job, std::vector<std::string> args) {
    callbacks.Context = &job;
    args.insert(args.begin(), "gs");
    std::vector<char*> argv;
    for (auto& x : args) argv.push_back(x.data());
    return CallGSWithCallbacks(FAKEGS_FULL, static_cast<int32_t>(argv.size()), argv.data(),
                               &callbacks);
  };
  EXPECT_EQ(1, run(a, {"out=to a", "err=e", "in=8"}));
  EXPECT_EQ(1, run(b, {"out=to b"}));
  // The output and the echo of the input are appended to one string with nothing between them: "to
  // a", then "got[2]:xy".
  EXPECT_EQ(a.out, "to agot[2]:xy");
  EXPECT_EQ(a.err, "e");
  EXPECT_EQ(b.out, "to b");
  EXPECT_TRUE(gOut.empty() && gErr.empty()) << "the installed callbacks stay silent";

  // The bridge's own messages reach the job's output callback too; no
  // callbacks at all is refused.
  callbacks.Context = &b;
  // A writable array, since argv takes char* and a string literal does not convert to that.
  char gs[] = "gs";
  char* argv[] = {gs};
  EXPECT_EQ(0, CallGSWithCallbacks("/nonexistent/libgs.so.10", 1, argv, &callbacks));
  // b.out still holds "to b" from its own run, so the message follows it.
  EXPECT_EQ(b.out, "to bCould not load GhostScript!");
  EXPECT_EQ(0, CallGSWithCallbacks(FAKEGS_FULL, 1, argv, nullptr));
}

}  // namespace
