// SPDX-License-Identifier: AGPL-3.0-or-later
// The bridge running the real Ghostscript library.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bridge/pqbridge.h"

namespace {

// Runs real Ghostscript jobs inside the test process through CallGS and judges them by its result
// and by what the callbacks gathered. RunGs empties the shared buffers, installs the three
// callbacks and makes the call, so gOut, gErr and gInputRequests describe the latest run alone and
// must be read before the next one.
const char* const kLibGs = "/usr/lib/x86_64-linux-gnu/libgs.so.10";

std::string gOut;
std::string gErr;
int gInputRequests = 0;

int32_t InProc(char*, int32_t) {
  ++gInputRequests;
  return 0;  // end of input
}
void OutProc(const char* t, int32_t n) {
  gOut += n > 0 ? std::string(t, static_cast<size_t>(n)) : std::string(t);
}
void ErrProc(const char* t, int32_t n) {
  gErr += n > 0 ? std::string(t, static_cast<size_t>(n)) : std::string(t);
}

// args is a copy that owns the strings argv points into, so it may not change between filling argv
// and the return of CallGS. Ghostscript takes argv[0] as the program name, hence the "gs" in
// front.
int32_t RunGs(std::vector<std::string> args) {
  gOut.clear();
  gErr.clear();
  gInputRequests = 0;
  InstallCallBacks(InProc, OutProc, ErrProc);
  args.insert(args.begin(), "gs");
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  return CallGS(kLibGs, static_cast<int32_t>(argv.size()), argv.data());
}

TEST(BridgeWithGhostscript, StandardOutputAndErrorReachTheirCallbacks) {
  EXPECT_EQ(1,
            RunGs({"-q", "-dNODISPLAY", "-dBATCH", "-dNOPAUSE", "-c",
                   "(to-out) print flush (%stderr) (w) file dup (to-err) writestring flushfile"}));
  EXPECT_NE(std::string::npos, gOut.find("to-out")) << gOut;
  EXPECT_EQ(std::string::npos, gOut.find("to-err")) << gOut;
  EXPECT_NE(std::string::npos, gErr.find("to-err")) << gErr;
}

TEST(BridgeWithGhostscript, PostScriptErrorGivesZeroWithGhostscriptsText) {
  EXPECT_EQ(0, RunGs({"-q", "-dNODISPLAY", "-dBATCH", "-dNOPAUSE", "-c", "nosuchoperator"}));
  // The two buffers are searched together, so the test holds whichever stream carries the error
  // text.
  EXPECT_NE(std::string::npos, (gOut + gErr).find("undefined")) << gOut << gErr;
  EXPECT_NE(std::string::npos, (gOut + gErr).find("nosuchoperator")) << gOut << gErr;
}

TEST(BridgeWithGhostscript, QuitAndEndOfInputCountAsSuccess) {
  EXPECT_EQ(1, RunGs({"-q", "-dNODISPLAY", "-c", "quit"}));  // code -101
  // Without BATCH the interactive loop runs and reads input; 0 ends it.
  EXPECT_EQ(1, RunGs({"-q", "-dNODISPLAY", "-dNOPAUSE"}));
  EXPECT_GE(gInputRequests, 1);
}

TEST(BridgeWithGhostscript, RepeatedJobsEachGetAFreshInstance) {
  for (int i = 0; i < 3; ++i) {
    // x is defined only after the lookup has printed, so an interpreter kept from the run before
    // would answer "defined" from the second round on.
    EXPECT_EQ(1, RunGs({"-q", "-dNODISPLAY", "-dBATCH", "-dNOPAUSE", "-c",
                        "/x where { pop (defined) } { (fresh) } ifelse print /x 1 def flush"}));
    EXPECT_EQ("fresh", gOut);
  }
}

}  // namespace
