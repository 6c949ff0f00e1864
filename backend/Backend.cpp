// SPDX-License-Identifier: AGPL-3.0-or-later
// The CUPS backend of the "Pelquin Writer" queue: each job becomes a PDF in the
// output folder of the user who printed it.
//
// CUPS runs a backend as root when its mode is 0700. Root is kept only for
// what needs it: finding the program beside this one, opening the job's spool
// file and looking up the user. Then the process becomes that user, and only
// then touches a file of that user's. The conversion (Ghostscript on the job's
// untrusted document) runs in a child with a clean environment, never as root:
// a job that root printed is converted as "nobody" in a folder of its own, and
// only the finished PDF is put into root's output folder.
//
// The part that stays root only watches the job (JobWatch.h): the user can
// stop their own processes, but not that part, so no job holds the queue past
// the device URI's time limit.
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <ftw.h>
#include <grp.h>
#include <limits.h>
#include <pwd.h>
#include <signal.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>
#include <vector>

#include "backend/DeviceUri.h"
#include "backend/JobFiles.h"
#include "backend/JobOptions.h"
#include "backend/JobWatch.h"
#include "platform/DesktopNotice.h"
#include "platform/EndedText.h"
#include "platform/TempFiles.h"
#include "settings/IniFile.h"

namespace {

using namespace pq::backend;

constexpr uid_t kNobody = 65534;
constexpr int kNotifySeconds = 4;
constexpr int kStopSeconds = 5;

volatile sig_atomic_t gCancelled = 0;
// The conversion was ended at the device URI's time limit.
bool gTimedOut = false;

void OnTerm(int) { gCancelled = 1; }

struct TUser {
  std::string Name, Home;
  uid_t Uid = 0;
  gid_t Gid = 0;
};

// A line for CUPS: "ERROR:" lines become the job's reason.
void Say(const char* Level, const std::string& Text) {
  std::string line = std::string(Level) + ": ";
  for (char c : Text) line += (c == '\n' || c == '\r') ? ' ' : c;
  line += '\n';
  [[maybe_unused]] const ssize_t n = ::write(STDERR_FILENO, line.data(), line.size());
}

// The program beside this one: <prefix>/lib/cups/backend/pelquin ->
// <prefix>/bin/pelquin, so the same in the build tree and installed. Nothing
// the printing user controls takes part.
std::string ConverterProgram() {
  char self[PATH_MAX];
  const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return {};
  self[n] = '\0';
  std::string path = self;
  for (int up = 0; up < 4; ++up) {
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos || slash == 0) return {};
    path.resize(slash);
  }
  path += "/bin/pelquin";
  char real[PATH_MAX];
  if (!::realpath(path.c_str(), real)) return {};
  struct stat st {};
  // As root, only a program that root owns and nobody else may change.
  if (::stat(real, &st) != 0 || !S_ISREG(st.st_mode) ||
      (::geteuid() == 0 && (st.st_uid != 0 || (st.st_mode & (S_IWGRP | S_IWOTH)) != 0)))
    return {};
  return real;
}

// Drops every right but those of Uid/Gid and checks that none can be taken back.
bool BecomeUser(const char* Name, uid_t Uid, gid_t Gid) {
  if (Name ? ::initgroups(Name, Gid) != 0 : ::setgroups(0, nullptr) != 0) return false;
  if (::setgid(Gid) != 0 || ::setuid(Uid) != 0) return false;
  if (::getuid() != Uid || ::geteuid() != Uid || ::getgid() != Gid || ::getegid() != Gid)
    return false;
  return Uid == 0 || (::setuid(0) != 0 && ::seteuid(0) != 0);
}

// Copies In to Out; false on an error, and with TooLarge when In reaches Limit bytes.
bool CopyFd(int In, int Out, std::uint64_t Limit = UINT64_MAX, bool* TooLarge = nullptr) {
  char buffer[1 << 16];
  std::uint64_t copied = 0;
  for (;;) {
    const ssize_t n = ::read(In, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR && !gCancelled) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    copied += static_cast<std::uint64_t>(n);
    if (copied >= Limit) {
      if (TooLarge) *TooLarge = true;
      return false;
    }
    for (ssize_t done = 0; done < n;) {
      const ssize_t w = ::write(Out, buffer + done, static_cast<std::size_t>(n - done));
      if (w < 0 && errno != EINTR) return false;
      if (w > 0) done += w;
    }
  }
}

int RemoveEntry(const char* Path, const struct stat*, int Kind, struct FTW*) {
  if (Kind == FTW_DP)
    ::rmdir(Path);
  else
    ::unlink(Path);
  return 0;
}

// Removes the job's folder without following any link in it; a folder of
// nobody's is removed as nobody, so that root unlinks nothing in a tree
// another user could change meanwhile.
void RemoveFolder(const std::string& Folder, bool AsNobody) {
  if (Folder.empty()) return;
  if (!AsNobody) {
    ::nftw(Folder.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
    return;
  }
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (BecomeUser(nullptr, kNobody, kNobody))
      ::nftw(Folder.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
    ::_exit(0);
  }
  if (pid > 0)
    while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
  // What nobody could not take (a step of the hand-over failed half-way).
  struct stat st {};
  if (::lstat(Folder.c_str(), &st) == 0)
    ::nftw(Folder.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
}

std::string LastLine(const std::string& File) {
  std::string text, last;
  if (FILE* f = std::fopen(File.c_str(), "rb")) {
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
    std::fclose(f);
  }
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    if (line.find_first_not_of(" \t\r") != std::string::npos) last = line;
    start = end + 1;
  }
  if (last.compare(0, 9, "pelquin: ") == 0) last.erase(0, 9);
  return last.size() > 400 ? last.substr(0, 400) : last;
}

// Says the result on the user's desktop when a session bus is there. Never
// waits longer than kNotifySeconds, and never fails the job.
void Notify(const TUser& User, const std::string& Summary, const std::string& Body) {
  const std::string bus = "/run/user/" + std::to_string(User.Uid) + "/bus";
  struct stat st {};
  if (::lstat(bus.c_str(), &st) != 0 || !S_ISSOCK(st.st_mode) || st.st_uid != User.Uid) return;
  const pid_t pid = ::fork();
  if (pid < 0) return;
  if (pid == 0) {
    // A group of its own, so that gdbus goes too when it is stopped.
    ::setpgid(0, 0);
    ::clearenv();
    ::setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + bus).c_str(), 1);
    ::setenv("HOME", User.Home.c_str(), 1);
    ::setenv("PATH", "/usr/bin:/bin", 1);
    pq::platform::SendNotice({Summary, Body, {}});
    ::_exit(0);
  }
  ::setpgid(pid, pid);
  for (int i = 0; i < kNotifySeconds * 20; ++i) {
    int status = 0;
    if (::waitpid(pid, &status, WNOHANG) == pid) return;
    ::usleep(50000);
  }
  ::kill(-pid, SIGKILL);
  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
}

// Ends the conversion: asked first (also when its user stopped it), then forced.
void StopChild(pid_t Pid) {
  ::kill(-Pid, SIGCONT);
  ::kill(-Pid, SIGTERM);
  ::kill(Pid, SIGTERM);
  for (int i = 0; i < kStopSeconds * 20; ++i) {
    if (::waitpid(Pid, nullptr, WNOHANG) == Pid) return;
    ::usleep(50000);
  }
  ::kill(-Pid, SIGKILL);
  ::kill(Pid, SIGKILL);
  ::waitpid(Pid, nullptr, 0);
}

struct TJob {
  TUser User;
  std::string Id, Title, Program, Folder;
  TDeviceUri Device;
  TClock::time_point Deadline;
  std::vector<std::string> Choices;  // the job's options for the conversion, checked
};

// Runs the conversion as the job's user (nobody for root); its wait status, or
// -1 when it was cancelled, ran past the deadline (gTimedOut) or could not start.
int Convert(const TJob& Job, const std::string& Document, const std::string& Pdf,
            const std::string& Messages) {
  const bool asRoot = Job.User.Uid == 0;
  const pid_t parent = ::getpid();
  const pid_t pid = ::fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    ::setpgid(0, 0);
    ::signal(SIGTERM, SIG_DFL);
    const int out = ::open(Messages.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW, 0600);
    const int null = ::open("/dev/null", O_RDONLY);
    if (out < 0 || null < 0 || ::dup2(null, STDIN_FILENO) < 0 || ::dup2(out, STDOUT_FILENO) < 0 ||
        ::dup2(out, STDERR_FILENO) < 0)
      ::_exit(126);
    if (asRoot && !BecomeUser(nullptr, kNobody, kNobody)) ::_exit(126);
    if (::getuid() == 0 || ::geteuid() == 0) ::_exit(126);
    // Not left running when this process is killed; no file past the size.
    if (!DieWithParent(parent) || !LimitFileSize(Job.Device.SizeBytes())) ::_exit(126);
    if (::chdir(Job.Folder.c_str()) != 0) ::_exit(126);
    const std::string who = asRoot ? "nobody" : Job.User.Name;
    std::vector<std::string> env = {"HOME=" + (asRoot ? Job.Folder : Job.User.Home),
                                    "USER=" + who,
                                    "LOGNAME=" + who,
                                    "PATH=/usr/bin:/bin",
                                    "TMPDIR=" + Job.Folder,
                                    "LANG=C.UTF-8"};
    if (asRoot) env.push_back("XDG_CONFIG_HOME=" + Job.Folder + "/config");
    const std::string runtime = "/run/user/" + std::to_string(Job.User.Uid);
    struct stat st {};
    if (!asRoot && ::stat(runtime.c_str(), &st) == 0 && st.st_uid == Job.User.Uid) {
      env.push_back("XDG_RUNTIME_DIR=" + runtime);
      env.push_back("DBUS_SESSION_BUS_ADDRESS=unix:path=" + runtime + "/bus");
    }
    const std::string title = ValidUtf8(Job.Title);
    std::vector<const char*> argv = {"pelquin",     "--print-job", Document.c_str(), "--title",
                                     title.c_str(), "--pdf",       Pdf.c_str()};
    for (const std::string& a : Job.Choices) argv.push_back(a.c_str());
    argv.push_back(nullptr);
    std::vector<const char*> envp;
    for (const std::string& e : env) envp.push_back(e.c_str());
    envp.push_back(nullptr);
    ::execve(Job.Program.c_str(), const_cast<char**>(argv.data()), const_cast<char**>(envp.data()));
    ::_exit(127);
  }
  ::setpgid(pid, pid);
  TellWatcher(pid);
  for (;;) {
    int status = 0;
    const pid_t r = ::waitpid(pid, &status, WNOHANG);
    if (r == pid) return status;
    if (r < 0 && errno != EINTR) return -1;
    if (gCancelled) {
      StopChild(pid);
      return -1;
    }
    if (TClock::now() >= Job.Deadline) {
      // Whatever the job asked and whether or not its user stopped it.
      ::kill(-pid, SIGKILL);
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
      gTimedOut = true;
      return -1;
    }
    ::usleep(20000);
  }
}

// A file of the job's folder reached the size (a PDF cut there may even be
// reported as made), or a write failed with EFBIG.
bool ReachedSize(const TJob& Job, const std::string& Messages) {
  std::string text;
  if (FILE* f = std::fopen(Messages.c_str(), "rb")) {
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
    std::fclose(f);
  }
  if (text.find(std::strerror(EFBIG)) != std::string::npos) return true;
  bool reached = false;
  if (DIR* dir = ::opendir(Job.Folder.c_str())) {
    while (const dirent* e = ::readdir(dir)) {
      struct stat st {};
      if (::fstatat(::dirfd(dir), e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 &&
          S_ISREG(st.st_mode) && static_cast<std::uint64_t>(st.st_size) >= Job.Device.SizeBytes())
        reached = true;
    }
    ::closedir(dir);
  }
  return reached;
}

std::string SizeLimitText(const char* What, long Megabytes) {
  return std::string(What) + " larger than " + std::to_string(Megabytes) + " MB";
}

// Root's settings file, copied for the conversion that runs as nobody.
bool CopySettingsForNobody(const TJob& Job) {
  const std::string from = Job.User.Home + "/.config/PDF/pelquin.ini";
  const std::string folder = Job.Folder + "/config/PDF";
  if (!MakeFolders(folder)) return false;
  for (const std::string& d : {Job.Folder + "/config", folder})
    if (::chown(d.c_str(), kNobody, kNobody) != 0) return false;
  const int in = ::open(from.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (in < 0) return errno == ENOENT;
  const std::string to = folder + "/pelquin.ini";
  const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  const bool ok = out >= 0 && CopyFd(in, out) && ::fchown(out, kNobody, kNobody) == 0;
  ::close(in);
  if (out >= 0) ::close(out);
  return ok;
}

std::string OutputSetting(const TUser& User) {
  try {
    const auto ini = pq::IniFile::Load(User.Home + "/.config/PDF/pelquin.ini");
    return ini.ReadString("Printer", "OutputFolder", "");
  } catch (const std::exception&) {
    return {};
  }
}

// The result said on every channel: CUPS, the print log, the desktop. Lasting:
// the job would fail again, so the queue does not try it again.
int Finish(const TJob& Job, const std::string& Saved, const std::string& Why,
           bool Lasting = false) {
  const std::string job = "job " + Job.Id + " \"" + ValidUtf8(Job.Title) + "\": ";
  const std::string log = PrintLogPath(Job.User.Home, std::getenv("XDG_STATE_HOME"));
  if (!Saved.empty()) {
    const std::string shown = pq::platform::ShownPath(Saved, Job.User.Home);
    Say("INFO", "PDF saved: " + shown);
    AppendLogLine(log, job + "PDF saved: " + Saved);
    Notify(Job.User, "PDF saved: " + shown, ValidUtf8(Job.Title));
    return kBackendOk;
  }
  Say("ERROR", "No PDF made: " + Why);
  AppendLogLine(log, job + "no PDF made: " + Why);
  if (!gCancelled) Notify(Job.User, "No PDF made", ValidUtf8(Job.Title) + ": " + Why);
  return Lasting ? kBackendCancel : kBackendFailed;
}

int RunJob(TJob& Job, int Document) {
  // The job's folder: private to the converting user, removed in every case;
  // named with this process's id, so that a later job removes it when this
  // process was killed.
  std::string folder;
  try {
    folder = pq::platform::NewOwnedFolder(Job.Device.Jobs, kJobFolderPrefix);
  } catch (const std::system_error& e) {
    return Finish(Job, {}, "no job folder: " + std::string(std::strerror(e.code().value())));
  }
  Job.Folder = folder;
  const bool asRoot = Job.User.Uid == 0;
  std::string why;
  bool lasting = false;
  const std::string ps = folder + "/job.ps", pdf = folder + "/job.pdf",
                    messages = folder + "/messages";
  {
    // A spool file's size is known before anything is stored.
    struct stat in {};
    bool tooLarge = ::fstat(Document, &in) == 0 && S_ISREG(in.st_mode) &&
                    static_cast<std::uint64_t>(in.st_size) >= Job.Device.SizeBytes();
    const int out =
        tooLarge ? -1
                 : ::open(ps.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (tooLarge || out < 0 || !CopyFd(Document, out, Job.Device.SizeBytes(), &tooLarge) ||
        ::close(out) != 0)
      why = tooLarge ? SizeLimitText("the job's document is", Job.Device.SizeMegabytes)
                     : "the job's document cannot be stored: " + std::string(std::strerror(errno));
    lasting = tooLarge;
    struct stat st {};
    if (why.empty() && (::stat(ps.c_str(), &st) != 0 || st.st_size == 0))
      why = "the job holds no document";
    if (why.empty() && asRoot &&
        (::chown(folder.c_str(), kNobody, kNobody) != 0 ||
         ::chown(ps.c_str(), kNobody, kNobody) != 0 || !CopySettingsForNobody(Job)))
      why = "the job's folder cannot be given to nobody";
  }
  if (gCancelled) why = "the job was cancelled";
  int status = -1;
  if (why.empty()) status = Convert(Job, ps, pdf, messages);
  TellWatcher(0);
  std::string saved;
  if (!why.empty()) {
    // Nothing was converted: the reason stands.
  } else if (gCancelled) {
    why = "the job was cancelled";
  } else if (gTimedOut) {
    why = TimeLimitText(Job.Device.TimeSeconds);
    lasting = true;
  } else if (status == -1) {
    why = "the conversion cannot be started";
  } else if ((WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) || ReachedSize(Job, messages)) {
    // Also after a success: the PDF is cut at the limit.
    why = SizeLimitText("the PDF would be", Job.Device.SizeMegabytes);
    lasting = true;
  } else if (WIFSIGNALED(status)) {
    // Appended, not "\"" + title: GCC 12 at -O3 takes that for an overlapping copy.
    std::string title(1, '"');
    title.append(ValidUtf8(Job.Title)).push_back('"');
    why = pq::platform::ConversionEndedText(title, WTERMSIG(status), true);
  } else if (WEXITSTATUS(status) != 0) {
    why = LastLine(messages);
    if (why.empty())
      why = "the conversion ended with status " + std::to_string(WEXITSTATUS(status));
  } else {
    const std::string out = OutputFolderFor(OutputSetting(Job.User), Job.User.Home);
    const TPlaced placed = PlacePdf(pdf, out, PdfNameForTitle(Job.Title), Job.User.Uid);
    saved = placed.Path;
    why = placed.Error;
    lasting = placed.Refused;
  }
  // Given to nobody only once the document was stored there.
  struct stat st {};
  RemoveFolder(folder, asRoot && ::stat(folder.c_str(), &st) == 0 && st.st_uid == kNobody);
  return Finish(Job, saved, why, lasting);
}

// The job as its user, from the change of identity on.
int RunAsUser(TJob& Job, int Document, pid_t Watcher) {
  if (::geteuid() == 0) {
    if (!BecomeUser(Job.User.Name.c_str(), Job.User.Uid, Job.User.Gid)) {
      Say("ERROR", "No PDF made: cannot act as the user \"" + Job.User.Name + "\"");
      return kBackendFailed;
    }
  } else if (::geteuid() != Job.User.Uid) {
    Say("ERROR",
        "No PDF made: the backend must be installed with mode 0700 to convert the jobs of "
        "other users");
    return kBackendFailed;
  }
  // Not left running when the watching part is killed.
  if (Watcher > 0 && !DieWithParent(Watcher)) return kBackendFailed;
  if (Job.Program.empty()) {
    Say("ERROR", "No PDF made: the pelquin program is not installed beside the backend");
    return kBackendFailed;
  }
  if (Job.User.Uid == 0 && !::getpwuid(kNobody)) {
    Say("ERROR", "No PDF made: root's jobs are converted as the user nobody, who is missing");
    return kBackendFailed;
  }
  return RunJob(Job, Document);
}

}  // namespace

int main(int argc, char** argv) {
  // Without arguments CUPS asks which devices this backend offers.
  if (argc == 1) {
    std::puts("direct pelquin:/ \"Pelquin Writer\" \"Pelquin Writer (PDF files)\"");
    return kBackendOk;
  }
  if (argc < 6 || argc > 7) {
    std::fprintf(stderr, "Usage: %s job-id user title copies options [file]\n", argv[0]);
    return kBackendFailed;
  }
  struct sigaction term {};
  term.sa_handler = OnTerm;
  ::sigaction(SIGTERM, &term, nullptr);
  ::umask(077);

  TJob job;
  job.Id = argv[1];
  job.Title = argv[3];
  job.Choices = ConversionArguments(argv[4], argv[5]);
  job.Program = ConverterProgram();
  // The spool file is readable by CUPS only: opened before the rights go.
  int document = STDIN_FILENO;
  if (argc == 7 && (document = ::open(argv[6], O_RDONLY | O_CLOEXEC)) < 0) {
    Say("ERROR", "No PDF made: the job's document cannot be read");
    return kBackendFailed;
  }
  const passwd* pw = ::getpwnam(argv[2]);
  if (!pw) {
    Say("ERROR", "No PDF made: the user \"" + ValidUtf8(argv[2]) +
                     "\" who printed the job is unknown on this computer");
    return kBackendCancel;
  }
  job.User = {pw->pw_name, pw->pw_dir, pw->pw_uid, pw->pw_gid};
  // The queue's device URI may name a folder that holds the users' homes
  // ("pelquin:/srv/homes": /srv/homes/<user>) instead of the password
  // database's, and the limits of a job; only the server's administrator sets it.
  job.Device = ParseDeviceUri(std::getenv("DEVICE_URI"));
  if (!job.Device.Homes.empty()) job.User.Home = job.Device.Homes + "/" + job.User.Name;
  job.Deadline = TClock::now() + std::chrono::seconds(job.Device.TimeSeconds);
  if (::geteuid() != 0) return RunAsUser(job, document, 0);
  // Users make their job folders there: no other user may replace them.
  if (const std::string why = JobsFolderProblem(job.Device.Jobs); !why.empty()) {
    Say("ERROR", "No PDF made: the folder for jobs " + why);
    return kBackendFailed;
  }
  RemoveStaleJobFolders(job.Device.Jobs);
  TWatchedJob watched;
  watched.Deadline = job.Deadline;
  watched.TimeSeconds = job.Device.TimeSeconds;
  watched.JobsFolder = job.Device.Jobs;
  watched.Work = [&](pid_t Watcher) { return RunAsUser(job, document, Watcher); };
  return WatchJob(watched, gCancelled);
}
