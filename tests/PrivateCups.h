// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once
// A private CUPS server for tests and benchmarks: its own configuration, spool,
// cache, state and log folders in a new temporary folder, listening on a socket
// in that folder only, with file: devices allowed and the stock policies. It is reached through
// CUPS_SERVER, started in a few tens of milliseconds, stopped by its process id,
// and leaves nothing behind.
#include <pwd.h>
#include <grp.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace pq::test {

// The policies of Debian's cupsd.conf (cups-daemon 2.4), as a system's server has them.
inline constexpr const char* kStockPolicies = R"(<Policy default>
  JobPrivateAccess default
  JobPrivateValues default
  SubscriptionPrivateAccess default
  SubscriptionPrivateValues default
  <Limit Create-Job Print-Job Print-URI Validate-Job>
    Order deny,allow
  </Limit>
  <Limit Send-Document Send-URI Hold-Job Release-Job Restart-Job Purge-Jobs Set-Job-Attributes Create-Job-Subscription Renew-Subscription Cancel-Subscription Get-Notifications Reprocess-Job Cancel-Current-Job Suspend-Current-Job Resume-Job Cancel-My-Jobs Close-Job CUPS-Move-Job>
    Require user @OWNER @SYSTEM
    Order deny,allow
  </Limit>
  <Limit CUPS-Get-Document>
    AuthType Default
    Require user @OWNER @SYSTEM
    Order deny,allow
  </Limit>
  <Limit CUPS-Add-Modify-Printer CUPS-Delete-Printer CUPS-Add-Modify-Class CUPS-Delete-Class CUPS-Set-Default CUPS-Get-Devices>
    AuthType Default
    Require user @SYSTEM
    Order deny,allow
  </Limit>
  <Limit Pause-Printer Resume-Printer Enable-Printer Disable-Printer Pause-Printer-After-Current-Job Hold-New-Jobs Release-Held-New-Jobs Deactivate-Printer Activate-Printer Restart-Printer Shutdown-Printer Startup-Printer Promote-Job Schedule-Job-After Cancel-Jobs CUPS-Accept-Jobs CUPS-Reject-Jobs>
    AuthType Default
    Require user @SYSTEM
    Order deny,allow
  </Limit>
  <Limit Cancel-Job CUPS-Authenticate-Job>
    Require user @OWNER @SYSTEM
    Order deny,allow
  </Limit>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
<Policy authenticated>
  JobPrivateAccess default
  JobPrivateValues default
  SubscriptionPrivateAccess default
  SubscriptionPrivateValues default
  <Limit Create-Job Print-Job Print-URI Validate-Job>
    AuthType Default
    Order deny,allow
  </Limit>
  <Limit Send-Document Send-URI Hold-Job Release-Job Restart-Job Purge-Jobs Set-Job-Attributes Create-Job-Subscription Renew-Subscription Cancel-Subscription Get-Notifications Reprocess-Job Cancel-Current-Job Suspend-Current-Job Resume-Job Cancel-My-Jobs Close-Job CUPS-Move-Job CUPS-Get-Document>
    AuthType Default
    Require user @OWNER @SYSTEM
    Order deny,allow
  </Limit>
  <Limit CUPS-Add-Modify-Printer CUPS-Delete-Printer CUPS-Add-Modify-Class CUPS-Delete-Class CUPS-Set-Default>
    AuthType Default
    Require user @SYSTEM
    Order deny,allow
  </Limit>
  <Limit Pause-Printer Resume-Printer Enable-Printer Disable-Printer Pause-Printer-After-Current-Job Hold-New-Jobs Release-Held-New-Jobs Deactivate-Printer Activate-Printer Restart-Printer Shutdown-Printer Startup-Printer Promote-Job Schedule-Job-After Cancel-Jobs CUPS-Accept-Jobs CUPS-Reject-Jobs>
    AuthType Default
    Require user @SYSTEM
    Order deny,allow
  </Limit>
  <Limit Cancel-Job CUPS-Authenticate-Job>
    AuthType Default
    Require user @OWNER @SYSTEM
    Order deny,allow
  </Limit>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
)";

class PrivateCups {
 public:
  // With AllowAdmin false the server refuses to add, change or delete printers,
  // as the system's server refuses a user without administration rights.
  // With a Backend (the built program) the server's own ServerBin holds it as
  // backend/pelquin beside links to the system's filters and helpers.
  explicit PrivateCups(bool AllowAdmin = true, const std::string& Backend = {}) {
    namespace fs = std::filesystem;
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/pqcups-XXXXXX";
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("no temporary folder");
    root_ = pattern;
    fs::permissions(root_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                               fs::perms::others_read | fs::perms::others_exec);
    // cupsd refuses to run its helpers as root: as root they run as lp, who needs
    // the folders the server writes; otherwise everything runs as this user.
    const bool root = ::geteuid() == 0;
    const passwd* pw = root ? ::getpwnam("lp") : ::getpwuid(::geteuid());
    if (!pw) throw std::runtime_error("no user for cupsd");
    const group* gr = ::getgrgid(pw->pw_gid);
    const std::string user = pw->pw_name, grp = gr ? gr->gr_name : user;
    const group* self = ::getgrgid(::getegid());
    // Administration is for the system group: this user's, or one nobody here is in.
    const std::string systemGroup = !AllowAdmin ? "nogroup"
                                    : root      ? "root"
                                                : (self ? self->gr_name : grp);
    for (const char* d : {"conf", "spool", "cache", "state", "log", "tmp", "home"}) {
      fs::create_directories(root_ / d);
      if (root && std::string(d) != "conf" && std::string(d) != "home" &&
          ::chown((root_ / d).c_str(), pw->pw_uid, pw->pw_gid) != 0)
        throw std::runtime_error("cannot give the CUPS folders to lp");
    }
    std::string serverBin;
    if (!Backend.empty()) {
      const fs::path bin = root_ / "serverbin";
      fs::create_directories(bin / "backend");
      fs::create_directories(root_ / "users");
      // The backend's job folders, as in /tmp: anyone may make one, only its owner remove it.
      fs::create_directories(root_ / "jobs");
      fs::permissions(root_ / "jobs", fs::perms::all | fs::perms::sticky_bit);
      fs::create_symlink(Backend, bin / "backend" / "pelquin");
      for (const auto& e : fs::directory_iterator("/usr/lib/cups"))
        if (e.path().filename() != "backend")
          fs::create_symlink(e.path(), bin / e.path().filename());
      serverBin = "\nServerBin " + bin.string();
    }
    socket_ = (root_ / "cups.sock").string();
    const auto path = [&](const char* d) { return (root_ / d).string(); };
    std::ofstream(root_ / "conf" / "cups-files.conf")
        << "User " << user << "\nGroup " << grp << "\nSystemGroup " << systemGroup
        << "\nServerRoot " << path("conf") << "\nRequestRoot " << path("spool") << "\nCacheDir "
        << path("cache") << "\nStateDir " << path("state") << "\nTempDir " << path("tmp")
        << "\nAccessLog " << path("log") << "/access_log"
        << "\nErrorLog " << path("log") << "/error_log\nPageLog " << path("log") << "/page_log"
        << "\nPrintcap " << path("state") << "/printcap\nFileDevice Yes" << serverBin << "\n";
    std::ofstream(root_ / "conf" / "cupsd.conf")
        << "Listen " << socket_ << "\nBrowsing No\nWebInterface No\nLogLevel warn\n"

        << "DefaultAuthType Basic\n<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
        << kStockPolicies;
    Start();
  }

  ~PrivateCups() {
    Stop();
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }

  PrivateCups(const PrivateCups&) = delete;
  PrivateCups& operator=(const PrivateCups&) = delete;

  const std::string& Socket() const { return socket_; }
  // A folder beside the server's for the test's own files (removed with it).
  std::filesystem::path Home() const { return root_ / "home"; }
  // A folder for the users' homes of tests (device URI "pelquin:" + Homes()).
  std::filesystem::path Homes() const { return root_ / "users"; }
  // Where the backend makes its job folders (device URI "...?jobs=" + JobsFolder()),
  // so that tests see their own jobs only.
  std::filesystem::path JobsFolder() const { return root_ / "jobs"; }
  // The device URI of a queue with the test's homes and jobs folders; Query: more keys.
  std::string DeviceUri(const std::string& Query = "") const {
    return "pelquin:" + Homes().string() + "?jobs=" + JobsFolder().string() +
           (Query.empty() ? "" : "&" + Query);
  }
  std::string ServerVariable() const { return "CUPS_SERVER=" + socket_; }
  double StartMilliseconds() const { return startMs_; }

  void Start() {
    if (pid_ > 0) return;
    const auto t0 = std::chrono::steady_clock::now();
    const std::string conf = (root_ / "conf" / "cupsd.conf").string();
    const std::string files = (root_ / "conf" / "cups-files.conf").string();
    pid_ = ::fork();
    if (pid_ == 0) {
      if (!std::freopen("/dev/null", "w", stdout) || !std::freopen("/dev/null", "w", stderr))
        _exit(126);
      ::execl("/usr/sbin/cupsd", "cupsd", "-f", "-c", conf.c_str(), "-s", files.c_str(),
              static_cast<char*>(nullptr));
      _exit(127);
    }
    for (int i = 0; i < 2500; ++i) {
      if (Answers()) {
        startMs_ = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
                       .count();
        return;
      }
      int st = 0;
      if (::waitpid(pid_, &st, WNOHANG) == pid_) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    Stop();
    throw std::runtime_error("the private cupsd did not start; see " +
                             (root_ / "log" / "error_log").string());
  }

  // Ends the server; its configuration and printers stay for a new Start.
  void Stop() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGCONT);
    ::kill(pid_, SIGTERM);
    int st = 0;
    for (int i = 0; i < 1000 && ::waitpid(pid_, &st, WNOHANG) == 0; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    if (::waitpid(pid_, &st, WNOHANG) == 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, &st, 0);
    }
    pid_ = -1;
  }

  // A server that accepts connections but never answers.
  void Freeze() { ::kill(pid_, SIGSTOP); }
  void Thaw() { ::kill(pid_, SIGCONT); }

 private:
  bool Answers() const {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    socket_.copy(addr.sun_path, sizeof addr.sun_path - 1);
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    ::close(fd);
    return ok;
  }

  std::filesystem::path root_;
  std::string socket_;
  pid_t pid_ = -1;
  double startMs_ = 0;
};

}  // namespace pq::test
