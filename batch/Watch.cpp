// SPDX-License-Identifier: AGPL-3.0-or-later
#include "batch/Watch.h"

// Each file is converted once, and nothing is lost when the watcher is killed at
// any moment:
//   take     In/NAME is renamed into the job folder .pqwork/NAME/ (only the run
//            holding the folder's lock, .pqwatch.lock, takes files);
//   convert  a worker makes .pqwork/NAME/BASE.pdf (through its own .pqpart name);
//   commit   the marker .pqwork/NAME/.done is made, BASE.pdf renamed to
//            Out/BASE.pdf, the source moved to Out/ (or deleted), the job
//            folder removed.
// At start a job folder with the marker is committed to its end; one without
// goes back to In/ (with any PDF in it thrown away) and is taken again.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <system_error>

#include "batch/WorkerPool.h"
#include "core/DocumentMode.h"
#include "platform/ChildProcess.h"
#include "platform/TempFiles.h"
#include "settings/IniFile.h"
#include "workflow/OfficeConversion.h"

extern char** environ;

namespace fs = std::filesystem;

namespace pq::batch {

std::vector<std::string> WatchedFolders(const std::string& SettingsFile) {
  const IniFile Ini = IniFile::Load(SettingsFile);
  std::vector<std::string> Folders;
  for (int I = 1; I <= 99; ++I)
    if (auto Folder = Ini.ReadString("Watch", "Folder" + std::to_string(I));
        Folder && !Folder->empty())
      Folders.push_back(*Folder);
  return Folders;
}

TFolderSettings ReadFolderSettings(const std::string& FolderCfg) {
  const IniFile Ini = IniFile::Load(FolderCfg);
  TFolderSettings S;
  S.DeleteSources = Ini.ReadString("Watch", "Sources", "move") == "delete";
  S.SettleMilliseconds = std::max(0, Ini.ReadInteger("Watch", "Settle", S.SettleMilliseconds));
  return S;
}

namespace {

using Clock = std::chrono::steady_clock;
constexpr char kWork[] = ".pqwork";
constexpr char kDone[] = ".done";

bool Exists(const fs::path& P) {
  std::error_code E;
  return fs::exists(fs::symlink_status(P, E));
}

struct TSeen {
  std::uintmax_t Size = 0;
  fs::file_time_type Time{};
  Clock::time_point Since;
  bool Complete = false;
};

struct TFolder {
  fs::path Root, In, Out, Errors, Work, Cfg;
  TFolderSettings Settings;
  std::unique_ptr<platform::TFileLock> Lock;
  std::unique_ptr<platform::TFolderEvents> Events;
  std::map<std::string, TSeen> Seen;
  std::set<std::string> Bases;  // the PDFs' names being made
};

struct TActive {
  TFolder* Folder;
  std::string Name;
};

// Moves From into Folder as Name, or as "Name (2)", "Name (3)"... when a file of
// the user's has that name already: an earlier source of that name stays, and
// so do the source's rights. The place it went; empty when it could not be moved.
fs::path MoveKeepingOthers(const fs::path& From, const fs::path& Folder, const std::string& Name) {
  std::error_code E;
  const fs::perms Rights = fs::status(From, E).permissions();
  if (E) return {};
  const std::string Target = (Folder / Name).string();
  for (int N = 1; N < 1000; ++N) {
    const std::string To = N == 1 ? Target : platform::NumberedName(Target, N);
    const int Err =
        platform::CommitFile(From.string(), To, false, static_cast<int>(Rights & fs::perms::mask));
    if (Err == 0) return To;
    if (Err != EEXIST) return {};
  }
  return {};
}

fs::path PdfName(const std::string& Name) {
  return fs::path(Name).replace_extension(".pdf").filename();
}

// The job folder's source and PDF go where they belong once the marker is there.
void Commit(TFolder& F, const std::string& Name) {
  const fs::path Job = F.Work / Name;
  std::error_code E;
  if (Exists(Job / PdfName(Name))) fs::rename(Job / PdfName(Name), F.Out / PdfName(Name), E);
  if (F.Settings.DeleteSources)
    fs::remove(Job / Name, E);
  else if (Exists(Job / Name))
    MoveKeepingOthers(Job / Name, F.Out, Name);
  // A source that could not be moved stays in its job folder, never removed.
  if (!Exists(Job / Name)) fs::remove_all(Job, E);
}

// An unfinished job's source goes back to In/, to be taken again.
void GiveBack(TFolder& F, const std::string& Name) {
  const fs::path Job = F.Work / Name;
  std::error_code E;
  if (Exists(Job / Name) && !Exists(F.In / Name)) fs::rename(Job / Name, F.In / Name, E);
  if (!Exists(Job / Name)) fs::remove_all(Job, E);
}

void Recover(TFolder& F) {
  std::error_code E;
  std::vector<std::string> Jobs;
  for (const auto& Entry : fs::directory_iterator(F.Work, E))
    Jobs.push_back(Entry.path().filename());
  for (const std::string& Name : Jobs) {
    if (Exists(F.Work / Name / kDone))
      Commit(F, Name);
    else
      GiveBack(F, Name);
  }
}

bool WriteNewFile(const fs::path& P, const std::string& Text) {
  const int Fd = ::open(P.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (Fd < 0) return false;
  bool Ok = ::write(Fd, Text.data(), Text.size()) == static_cast<ssize_t>(Text.size());
  Ok = ::fsync(Fd) == 0 && Ok;
  return ::close(Fd) == 0 && Ok;
}

std::string SetUp(TFolder& F) {
  std::error_code E;
  for (const fs::path& P : {F.In, F.Out, F.Errors, F.Work}) {
    fs::create_directories(P, E);
    if (E) return "pelquin: " + P.string() + " cannot be made: " + E.message();
  }
  F.Lock = std::make_unique<platform::TFileLock>((F.Root / ".pqwatch.lock").string());
  if (!F.Lock->Held())
    return "pelquin: " + F.Root.string() + " is already watched by another pelquin";
  F.Events = std::make_unique<platform::TFolderEvents>(F.In.string());
  if (F.Events->Fd() < 0) return "pelquin: " + F.In.string() + " cannot be watched";
  Recover(F);
  return {};
}

// Looks at In/: new files, and files whose size or time changed since.
void Look(TFolder& F, Clock::time_point Now) {
  std::error_code E;
  std::set<std::string> Present;
  for (const auto& Entry : fs::directory_iterator(F.In, E)) {
    const std::string Name = Entry.path().filename();
    // Hidden files (unfinished PDFs among them) are never taken.
    if (Name.empty() || Name[0] == '.' || !Entry.is_regular_file(E)) continue;
    Present.insert(Name);
    const std::uintmax_t Size = Entry.file_size(E);
    const fs::file_time_type Time = Entry.last_write_time(E);
    auto [It, New] = F.Seen.try_emplace(Name, TSeen{Size, Time, Now, false});
    if (!New && (It->second.Size != Size || It->second.Time != Time)) {
      It->second = {Size, Time, Now, false};
    }
  }
  for (auto It = F.Seen.begin(); It != F.Seen.end();)
    It = Present.count(It->first) ? std::next(It) : F.Seen.erase(It);
}

// The first start's steps (installation, settings written) done once by a run
// of its own, before any worker could race another on them; its lines are said
// only when it did not make the settings ready.
bool PrepareSettings(std::ostream& Err) {
  if (WorkersMayStart(DefaultSettingsFile())) return true;
  std::vector<std::string> Environment;
  for (char** E = environ; E && *E; ++E) {
    const std::string Entry = *E;
    // Without a display a run that names nothing ends instead of opening the window.
    if (Entry.rfind("DISPLAY=", 0) != 0 && Entry.rfind("WAYLAND_DISPLAY=", 0) != 0)
      Environment.push_back(Entry);
  }
  platform::TChild Child = platform::StartChild(platform::SelfProgram(), {""}, Environment);
  std::string Text;
  platform::TChildEnd End;
  while (Child.Pid > 0 && !platform::ReapChild(Child.Pid, End, false)) {
    char Buf[4096];
    for (int Fd : {Child.Out, Child.Err})
      for (ssize_t N; (N = ::read(Fd, Buf, sizeof Buf)) > 0;)
        Text.append(Buf, static_cast<size_t>(N));
    ::usleep(20000);
  }
  char Buf[4096];
  for (int Fd : {Child.Out, Child.Err}) {
    for (ssize_t N; Fd >= 0 && (N = ::read(Fd, Buf, sizeof Buf)) > 0;)
      Text.append(Buf, static_cast<size_t>(N));
    if (Fd >= 0) ::close(Fd);
  }
  if (WorkersMayStart(DefaultSettingsFile())) return true;
  Err << Text << "pelquin: the settings are not ready for watching folders\n";
  return false;
}

}  // namespace

int RunWatch(const std::vector<std::string>& Folders, const TWatchOptions& Options,
             std::ostream& Err) {
  if (Folders.empty()) {
    Err << "pelquin: no folder to watch: name one, or list them in [Watch] of "
        << DefaultSettingsFile() << "\n";
    return 1;
  }
  if (!PrepareSettings(Err)) return 1;
  platform::TSignalReader Signals;
  std::vector<std::unique_ptr<TFolder>> Watched;
  for (const std::string& Name : Folders) {
    auto F = std::make_unique<TFolder>();
    F->Root = fs::absolute(Name).lexically_normal();
    F->In = F->Root / "In";
    F->Out = F->Root / "Out";
    F->Errors = F->Root / "Errors";
    F->Work = F->Root / kWork;
    if (Exists(F->Root / "folder.cfg")) F->Cfg = F->Root / "folder.cfg";
    F->Settings = ReadFolderSettings(F->Cfg.string());
    if (const std::string Why = SetUp(*F); !Why.empty()) {
      Err << Why << "\n";
      return 1;
    }
    Watched.push_back(std::move(F));
  }

  std::function<void()> ReleaseOffice;
  bool OfficeHeld = false;
  TWorkerPool Pool(WorkerCount(Options.Jobs), {std::string(kSuiteKeptVariable) + "=1"}, Signals);
  std::map<int, TActive> Active;
  auto Finish = [&](const TWorkerResult& R) {
    const TActive A = Active.at(R.Id);
    Active.erase(R.Id);
    TFolder& F = *A.Folder;
    const fs::path Job = F.Work / A.Name;
    F.Bases.erase(PdfName(A.Name));
    if (R.End.Status == 0 && Exists(Job / PdfName(A.Name)) && WriteNewFile(Job / kDone, {})) {
      Commit(F, A.Name);
      Err << "pelquin: " << (F.In / A.Name).string() << " -> " << (F.Out / PdfName(A.Name)).string()
          << "\n";
    } else if (R.End.Status == 0 || R.End.Status == 1 || R.End.Signal) {
      // The log names the file as the user dropped it, not the job folder's copy.
      std::string Log = R.Err;
      const std::string Taken = (Job / A.Name).string(), Dropped = (F.In / A.Name).string();
      for (auto At = Log.find(Taken); At != std::string::npos; At = Log.find(Taken, At))
        Log.replace(At, Taken.size(), Dropped);
      if (R.End.Signal) {
        TJob J{Dropped, {}, ModeForNamedFile(0, A.Name)};
        Log += WorkerEndedText(J, R.End.Signal) + "\n";
      }
      std::error_code E;
      // The log is named after the place the source went.
      fs::path Kept = MoveKeepingOthers(Job / A.Name, F.Errors, A.Name);
      const fs::path LogFile = (Kept.empty() ? F.Errors / A.Name : Kept).string() + ".log",
                     Part = Job / ".log";
      fs::remove(Part, E);
      if (WriteNewFile(Part, Log)) fs::rename(Part, LogFile, E);
      if (!Kept.empty()) fs::remove_all(Job, E);
      Err << "pelquin: " << (F.In / A.Name).string() << " gave no PDF; see " << LogFile.string()
          << "\n";
    } else {
      // Ended from outside (the watcher is stopping): taken again later.
      GiveBack(F, A.Name);
    }
    Err.flush();
  };

  auto LastLook = Clock::time_point{};
  for (;;) {
    std::vector<int> Fds;
    for (auto& F : Watched) Fds.push_back(F->Events->Fd());
    for (const TWorkerResult& R : Pool.Wait(100, Fds)) Finish(R);
    if (Pool.Signal()) break;
    const Clock::time_point Now = Clock::now();
    bool Events = false;
    std::map<TFolder*, std::set<std::string>> Closed;
    for (auto& F : Watched)
      for (const auto& Event : F->Events->Read()) {
        Events = true;
        if (Event.Complete) Closed[F.get()].insert(Event.Name);
      }
    if (!Events && Now - LastLook < std::chrono::milliseconds(250)) continue;
    LastLook = Now;
    for (auto& F : Watched) {
      Look(*F, Now);
      // Closed after writing, or moved in: complete as the look found it.
      for (const std::string& Name : Closed[F.get()])
        if (auto It = F->Seen.find(Name); It != F->Seen.end()) It->second.Complete = true;
      for (auto It = F->Seen.begin(); It != F->Seen.end() && Pool.HasRoom();) {
        const std::string Name = It->first;
        const TSeen& S = It->second;
        const bool Settled =
            Now - S.Since >= std::chrono::milliseconds(F->Settings.SettleMilliseconds);
        if ((!S.Complete && !Settled) || F->Bases.count(PdfName(Name))) {
          ++It;
          continue;
        }
        It = F->Seen.erase(It);
        std::error_code E;
        const fs::path Job = F->Work / Name;
        fs::create_directory(Job, E);
        if (E) continue;
        fs::rename(F->In / Name, Job / Name, E);
        if (E) {
          fs::remove_all(Job, E);
          continue;
        }
        if (!OfficeHeld && Options.HoldOffice &&
            ModeForNamedFile(0, Name) != TDocumentMode::dmPostScript) {
          OfficeHeld = true;
          try {
            ReleaseOffice = Options.HoldOffice();
          } catch (const std::exception&) {
            // The run says what is wrong with the suite.
          }
        }
        std::vector<std::string> Args;
        if (Options.TimeLimit > 0) Args = {"--timeout", std::to_string(Options.TimeLimit)};
        if (!F->Cfg.empty()) Args.insert(Args.end(), {"/cfg", F->Cfg.string()});
        Args.push_back((Job / Name).string());
        std::string Why;
        const int Id = Pool.Start(Args, Why);
        if (Id < 0) {
          Err << "pelquin: " << Why << "\n";
          GiveBack(*F, Name);
          continue;
        }
        Active[Id] = {F.get(), Name};
        F->Bases.insert(PdfName(Name));
      }
    }
  }
  const int Signal = Pool.Signal();
  Pool.StopAll();
  // Results that came in while stopping: finished ones are kept, the rest go back.
  for (auto& [Id, A] : Active) GiveBack(*A.Folder, A.Name);
  if (ReleaseOffice) ReleaseOffice();
  return 128 + Signal;
}

}  // namespace pq::batch
