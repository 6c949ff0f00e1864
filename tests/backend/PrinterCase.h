// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once
// One private print server with the built backend and the "Pelquin Writer"
// queue as the first start adds it, shared by the tests of one program, and
// programs run against it as root or as another user.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "platform/PrintSpooler.h"
#include "tests/AsOtherUser.h"
#include "tests/FileText.h"
#include "tests/PrivateCups.h"
#include "tests/RunProgram.h"

namespace pq::test {

inline PrivateCups* gCups = nullptr;

inline std::filesystem::path BuildDir() {
  const char* d = std::getenv("PQ_BUILD_DIR");
  return d ? std::filesystem::path(d) : std::filesystem::path(".");
}
inline std::filesystem::path Backend() {
  return BuildDir() / "lib" / "cups" / "backend" / "pelquin";
}
inline std::filesystem::path Examples() {
  const char* d = std::getenv("PQ_SOURCE_DIR");
  return std::filesystem::path(d ? d : ".") / "examples";
}

struct TUser {
  const char* Name;
  uid_t Uid;
};
inline const TUser kRoot{"root", 0};

struct TRun {
  int Status = -1;
  std::string Out, Err;
};

// A program as the user (setpriv drops root), against the private server.
inline TRun RunAs(const TUser& U, std::vector<std::string> Argv,
                  std::vector<std::string> Env = {}) {
  if (U.Uid != 0) {
    const std::string id = std::to_string(U.Uid);
    Argv.insert(Argv.begin(),
                {"/usr/bin/setpriv", "--reuid=" + id, "--regid=" + id, "--clear-groups", "--"});
  }
  Env.push_back(gCups->ServerVariable());
  Env.push_back("PATH=/usr/bin:/bin");
  const std::filesystem::path out = gCups->Home() / "run.out", err = gCups->Home() / "run.err";
  TRun r;
  r.Status = RunProgram(Argv, Env, out, err);
  r.Out = ReadAll(out);
  r.Err = ReadAll(err);
  return r;
}

inline std::filesystem::path HomeOf(const TUser& U) { return gCups->Homes() / U.Name; }

// The job's id in lp's answer, or 0.
inline int JobId(const std::string& LpOutput) {
  std::smatch m;
  return std::regex_search(LpOutput, m, std::regex("Pelquin_Writer-([0-9]+)")) ? std::stoi(m[1])
                                                                               : 0;
}

// Prints File with lp and Extra options as the user; the job's id, or 0 when refused.
inline int Print(const TUser& U, const std::string& Title, const std::filesystem::path& File,
                 std::vector<std::string> Extra = {}) {
  std::vector<std::string> argv = {"/usr/bin/lp", "-d", "Pelquin_Writer", "-t", Title};
  argv.insert(argv.end(), Extra.begin(), Extra.end());
  argv.push_back(File.string());
  const TRun r = RunAs(U, argv);
  return r.Status == 0 ? JobId(r.Out) : 0;
}

// Waits for the job to end; its lines of `lpstat -W completed -l` (state and
// reason), empty when it did not end within Limit.
inline std::string AwaitJob(int Id, std::chrono::seconds Limit = std::chrono::seconds(60)) {
  const std::string name = "Pelquin_Writer-" + std::to_string(Id) + " ";
  for (auto until = std::chrono::steady_clock::now() + Limit;
       std::chrono::steady_clock::now() < until;
       std::this_thread::sleep_for(std::chrono::milliseconds(50))) {
    const TRun r =
        RunAs(kRoot, {"/usr/bin/lpstat", "-W", "completed", "-l", "-o", "Pelquin_Writer"});
    const std::size_t at = r.Out.find(name);
    if (at == std::string::npos) continue;
    const std::size_t end = r.Out.find("\nPelquin_Writer-", at);
    return r.Out.substr(at, end == std::string::npos ? std::string::npos : end - at);
  }
  return {};
}

// The server for the whole test program (root only: without root there is none,
// and the tests skip). Query: more keys of the queue's device URI; Authenticated:
// the queue takes CUPS's "authenticated" policy, as the first start gives it.
class TPrinterEnvironment : public ::testing::Environment {
 public:
  explicit TPrinterEnvironment(std::string Query = "", bool Authenticated = false)
      : query_(std::move(Query)), authenticated_(Authenticated) {}
  void SetUp() override {
    if (::geteuid() != 0) return;
    cups_ = std::make_unique<PrivateCups>(true, Backend().string());
    gCups = cups_.get();
    ::setenv("CUPS_SERVER", cups_->Socket().c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", cups_->Home().c_str(), 1);
    platform::IPrintSpooler& spooler = platform::SystemPrintSpooler();
    ASSERT_TRUE(spooler.AddPrinterDriver(
        {3, "Pelquin", "Windows NT x86", "pscript5.dll", "pdfprn.ppd", "ps5ui.dll"}));
    platform::PrinterInfo p;
    p.PrinterName = "Pelquin Writer";
    p.PortName = "FILE:";
    p.DriverName = "Pelquin";
    ASSERT_TRUE(spooler.AddPrinter(p)) << spooler.LastError();
    if (authenticated_) {
      ASSERT_TRUE(spooler.AuthenticateJobs("Pelquin Writer")) << spooler.LastError();
    }
    // The users' homes and job folders of the test, not the system's.
    const TRun r = RunAs(kRoot, {"/usr/sbin/lpadmin", "-p", "Pelquin_Writer", "-v", DeviceUri()});
    ASSERT_EQ(r.Status, 0) << r.Err;
  }
  void TearDown() override {
    gCups = nullptr;
    cups_.reset();
  }
  std::string DeviceUri() const { return gCups->DeviceUri(query_); }

 private:
  std::unique_ptr<PrivateCups> cups_;
  std::string query_;
  bool authenticated_;
};

}  // namespace pq::test
