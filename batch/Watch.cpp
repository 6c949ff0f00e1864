// SPDX-License-Identifier: AGPL-3.0-or-later
#include "batch/Watch.h"

// Each file is converted once, and nothing is lost when the watcher is killed at
// any moment:
//   take     In/NAME is renamed into a job folder of its own, .pqwork/NAME (or
//            "NAME (2)"... while one of that name exists; only the run holding
//            the folder's lock, .pqwatch.lock, takes files);
//   convert  a worker makes BASE.pdf in the job folder (through its own .pqpart name);
//   commit   the marker .done is made in the job folder, BASE.pdf put into
//            Out/, the source moved to Out/ (or deleted once its PDF is there),
//            the job folder removed.
// At start a job folder with the marker is committed to its end; one without
// goes back to In/ (with any PDF in it thrown away) and is taken again.
//
// Others may write into the folder (a group folder, a 1777 In/): the folder and
// its subfolders are opened once, each checked to be a real folder of this user,
// and every step works relative to those descriptors, so that a link or another
// user's folder put in the place of one is never written through. Only regular
// files are taken, checked on the file itself once it is in the private job folder.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <set>

#include "batch/WorkerPool.h"
#include "core/DocumentMode.h"
#include "platform/ChildProcess.h"
#include "platform/FolderFiles.h"
#include "platform/TempFiles.h"
#include "settings/IniFile.h"
#include "workflow/OfficeConversion.h"

extern char** environ;

namespace fs = std::filesystem;
using pq::platform::TFileFacts;
using pq::platform::TFileKind;
using pq::platform::TFolderFd;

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
constexpr char kLog[] = ".log";

std::string Why(int Error) { return platform::ErrorText(Error); }

// What the watcher knows of a file in In/: its size and time as last seen, and
// what its writers did, as far as this machine shows it.
struct TSeen {
  std::uint64_t Size = 0;
  std::int64_t Time = 0;
  Clock::time_point Since;
  bool Complete = false;  // closed after writing, or moved in
  bool Written = false;   // written since it was last closed
  bool Created = false;   // made here, not yet closed
  int Opens = 0;          // opened and not yet closed
  // Waits for the close when a writer of this machine is seen at work; the
  // settle time is for writers it cannot see.
  bool WaitsForClose() const { return Written || (Created && Opens > 0); }
};

struct TSub {
  const char* Name;
  TFolderFd Fd;
};

struct TFolder {
  fs::path Root, Cfg;
  TFolderFd RootFd;
  TSub In{"In", {}}, Out{"Out", {}}, Errors{"Errors", {}}, Work{kWork, {}};
  TFolderSettings Settings;
  std::unique_ptr<platform::TFileLock> Lock;
  std::unique_ptr<platform::TFolderEvents> Events;
  std::map<std::string, TSeen> Seen;
  std::set<std::string> Bases;      // the PDFs' names being made
  std::set<std::string> Told;       // files in In/ said to be left alone
  std::set<std::string> GivenBack;  // put back into In/ by the watcher itself
  bool Stopped = false;
  std::string Shown(const TSub& S, const std::string& Name = {}) const {
    return Name.empty() ? (Root / S.Name).string() : (Root / S.Name / Name).string();
  }
};

struct TActive {
  TFolder* Folder;
  std::string Name, Job;
  TFileFacts Taken;
};

fs::path PdfName(const std::string& Name) {
  return fs::path(Name).replace_extension(".pdf").filename();
}

// A file the watcher writes from a source is as private as the source: no right
// the source does not give, its group when this user may give it.
int GiveRightsOf(const TFileFacts& Source, int Dir, const std::string& Name) {
  const unsigned Mode = Source.Mode & platform::NewFileRights();
  const int E = platform::SetRightsAt(Dir, Name, Mode, (Mode & 070) ? long(Source.Group) : -1L);
  if (E != EPERM) return E;
  // A group this user is not in: the watcher's own group gets only what
  // everybody may.
  return platform::SetRightsAt(Dir, Name, (Mode & ~070u) | (Mode & ((Mode & 07u) << 3)));
}

// Puts the file Name of From into To as Name, or "Name (2)"... when a file has
// that name already (an earlier source of that name stays), keeping its rights;
// across file systems through a copy, the original removed once the copy is
// complete. The name it got, or empty with the reason in Error.
std::string MoveKeepingOthers(int From, const std::string& Name, int To, int& Error) {
  const TFileFacts Facts = platform::FactsAt(From, Name);
  for (int N = 1; N < 1000; ++N) {
    const std::string Target = N == 1 ? Name : platform::NumberedName(Name, N);
    Error = platform::RenameNoReplaceAt(From, Name, To, Target);
    if (Error == EXDEV) {
      Error = platform::CopyIntoAt(From, Name, To, Target, false, Facts.Mode & 0777);
      if (Error == 0) platform::RemoveAt(From, Name);
    }
    if (Error == 0) return Target;
    if (Error != EEXIST) return {};
  }
  return {};
}

// Puts the file Name of From into To as Target, replacing one there.
int Place(int From, const std::string& Name, int To, const std::string& Target, unsigned Mode) {
  int E = platform::RenameAt(From, Name, To, Target);
  if (E == EXDEV) {
    E = platform::CopyIntoAt(From, Name, To, Target, true, Mode);
    if (E == 0) platform::RemoveAt(From, Name);
  }
  return E;
}

// The source in the job folder Job: the file of its name, or of its name
// without the " (N)" a second job of one name gets; else (a name cut to fit)
// its one visible file, or the one of two whose PDF the other is. Empty when
// there is none.
std::string SourceIn(int JobFd, const std::string& Job) {
  const auto Present = [&](const std::string& N) {
    return !N.empty() && N[0] != '.' && platform::FactsAt(JobFd, N).Kind != TFileKind::Missing;
  };
  if (Present(Job)) return Job;
  if (const auto At = Job.rfind(" (");
      At != std::string::npos && Job.back() == ')' && Present(Job.substr(0, At)))
    return Job.substr(0, At);
  std::vector<std::string> Names;
  for (const std::string& N : platform::NamesAt(JobFd))
    if (N[0] != '.') Names.push_back(N);
  if (Names.size() == 1) return Names[0];
  if (Names.size() == 2) {
    if (PdfName(Names[0]) == Names[1]) return Names[0];
    if (PdfName(Names[1]) == Names[0]) return Names[1];
  }
  return {};
}

bool IsOurFolder(const TFileFacts& F) {
  return F.Kind == TFileKind::Folder && F.Owner == ::geteuid();
}

std::string KindText(TFileKind K) {
  switch (K) {
    case TFileKind::Link:
      return "a symbolic link";
    case TFileKind::Folder:
      return "a folder";
    case TFileKind::Fifo:
      return "a FIFO";
    case TFileKind::Socket:
      return "a socket";
    case TFileKind::Device:
      return "a device";
    default:
      return "not a regular file";
  }
}

// Opens the subfolder S (made when missing); why it cannot be used, or empty.
std::string Hold(TFolder& F, TSub& S) {
  TFileFacts Facts = platform::FactsAt(F.RootFd.Fd(), S.Name);
  if (Facts.Kind == TFileKind::Missing) {
    const int E =
        platform::MakeFolderAt(F.RootFd.Fd(), S.Name, S.Name == std::string(kWork) ? 0700 : 0777);
    if (E != 0 && E != EEXIST) return F.Shown(S) + " cannot be made: " + Why(E);
    Facts = platform::FactsAt(F.RootFd.Fd(), S.Name);
  }
  if (Facts.Kind != TFileKind::Folder)
    return F.Shown(S) + " is " + KindText(Facts.Kind) + ", not a folder of its own";
  if (Facts.Owner != ::geteuid()) return F.Shown(S) + " belongs to another user";
  TFolderFd Fd;
  if (const int E = platform::OpenFolderAt(F.RootFd.Fd(), S.Name, Fd); E != 0)
    return F.Shown(S) + " cannot be opened: " + Why(E);
  // The folder opened must be the one checked, not one put in its place since.
  if (!IsOurFolder(platform::FactsOf(Fd.Fd())) || !platform::FactsOf(Fd.Fd()).SameFileAs(Facts))
    return F.Shown(S) + " changed while it was opened";
  // Job folders hold other users' files: nobody else may reach into them.
  if (S.Name == std::string(kWork) && (Facts.Mode & 077) != 0)
    platform::SetRightsAt(F.RootFd.Fd(), S.Name, 0700);
  S.Fd = std::move(Fd);
  return {};
}

// What took the place of a subfolder, as said.
std::string Replaced(const TFileFacts& Now) {
  if (Now.Kind == TFileKind::Missing) return " is gone";
  if (Now.Kind != TFileKind::Folder) return " was replaced by " + KindText(Now.Kind);
  return IsOurFolder(Now) ? " was replaced by another folder"
                          : " was replaced by another user's folder";
}

void Stop(TFolder& F, const std::string& Reason, std::ostream& Err) {
  Err << "pelquin: " << Reason << "; " << F.Root.string() << " is no longer watched\n";
  F.Stopped = true;
}

// Sees that the subfolders are still those opened: one that was removed or
// renamed away is made again, one replaced by a real folder of this user is
// taken up, anything else stops the watch of the folder.
void Check(TFolder& F, std::ostream& Err) {
  if (F.Stopped) return;
  if (platform::FactsOf(F.RootFd.Fd()).Links == 0)
    return Stop(F, F.Root.string() + " is gone", Err);
  for (TSub* S : {&F.In, &F.Out, &F.Errors, &F.Work}) {
    const TFileFacts Now = platform::FactsAt(F.RootFd.Fd(), S->Name);
    if (Now.SameFileAs(platform::FactsOf(S->Fd.Fd()))) continue;
    // The job folders are never made again: jobs under way are in the old one.
    if (S == &F.Work || (Now.Kind != TFileKind::Missing && !IsOurFolder(Now)))
      return Stop(F, F.Shown(*S) + Replaced(Now), Err);
    if (const std::string Reason = Hold(F, *S); !Reason.empty()) return Stop(F, Reason, Err);
    Err << "pelquin: " << F.Shown(*S)
        << (Now.Kind == TFileKind::Missing ? " was gone; made again\n"
                                           : " was replaced; the new one is used\n");
    if (S == &F.In) {
      F.Events = std::make_unique<platform::TFolderEvents>(F.In.Fd.Fd());
      F.Seen.clear();
      F.Told.clear();
    }
  }
}

// An unfinished job's source goes back to In/ (beside a file of its name there,
// not over it), to be taken again; any PDF made of it is thrown away.
void GiveBack(TFolder& F, const std::string& Job, bool Changed, std::ostream& Err) {
  TFolderFd JobFd;
  if (platform::OpenFolderAt(F.Work.Fd.Fd(), Job, JobFd) != 0) return;
  const std::string Name = SourceIn(JobFd.Fd(), Job);
  if (!Name.empty()) {
    if (PdfName(Name) != Name) platform::RemoveAt(JobFd.Fd(), PdfName(Name));
    int E = 0;
    const std::string Back = MoveKeepingOthers(JobFd.Fd(), Name, F.In.Fd.Fd(), E);
    if (Back.empty()) {
      Err << "pelquin: " << F.Shown(F.In, Name) << " cannot go back to In/: " << Why(E)
          << "; it stays in " << F.Shown(F.Work, Job) << "\n";
      return;
    }
    if (Changed) F.GivenBack.insert(Back);
  }
  platform::RemoveTreeAt(F.Work.Fd.Fd(), Job);
}

// The job folder's PDF and source go where they belong once the marker is
// there; a step that fails leaves the job as it is, finished at the next start.
// True when the PDF is in Out/.
bool Commit(TFolder& F, const std::string& Job, std::ostream& Err) {
  Check(F, Err);
  if (F.Stopped) return false;
  TFolderFd JobFd;
  if (platform::OpenFolderAt(F.Work.Fd.Fd(), Job, JobFd) != 0) return false;
  const std::string Name = SourceIn(JobFd.Fd(), Job);
  const std::string Pdf = Name.empty() ? std::string() : PdfName(Name).string();
  const std::string Kept = " (kept in " + F.Shown(F.Work, Job) + " until the next start)\n";
  if (!Name.empty() && platform::FactsAt(JobFd.Fd(), Pdf).Kind == TFileKind::Regular) {
    const TFileFacts Source = platform::FactsAt(JobFd.Fd(), Name);
    int E = GiveRightsOf(Source, JobFd.Fd(), Pdf);
    if (E == 0)
      E = Place(JobFd.Fd(), Pdf, F.Out.Fd.Fd(), Pdf, platform::FactsAt(JobFd.Fd(), Pdf).Mode);
    if (E != 0) {
      Err << "pelquin: the PDF of " << F.Shown(F.In, Name) << " cannot be put into "
          << F.Shown(F.Out) << ": " << Why(E) << Kept;
      return false;
    }
  }
  const bool InOut =
      !Pdf.empty() && platform::FactsAt(F.Out.Fd.Fd(), Pdf).Kind != TFileKind::Missing;
  if (!Name.empty()) {
    int E = 0;
    if (F.Settings.DeleteSources) {
      // A source is deleted only once its PDF is in Out/.
      if (!InOut) {
        Err << "pelquin: " << F.Shown(F.Out, Pdf) << " is missing; the source of it" << Kept;
        return false;
      }
      E = platform::RemoveAt(JobFd.Fd(), Name);
    } else if (MoveKeepingOthers(JobFd.Fd(), Name, F.Out.Fd.Fd(), E).empty()) {
      Err << "pelquin: the source " << F.Shown(F.In, Name) << " cannot be moved to "
          << F.Shown(F.Out) << ": " << Why(E) << Kept;
      return false;
    }
    if (E != 0) {
      Err << "pelquin: the source " << F.Shown(F.In, Name) << " cannot be deleted: " << Why(E)
          << Kept;
      return false;
    }
  }
  platform::RemoveTreeAt(F.Work.Fd.Fd(), Job);
  return InOut;
}

// A job that gave no PDF: the source goes to Errors/ with its log beside it.
void Fail(TFolder& F, const TActive& A, std::string Log, bool Made, std::ostream& Err) {
  TFolderFd JobFd;
  if (platform::OpenFolderAt(F.Work.Fd.Fd(), A.Job, JobFd) != 0) return;
  const std::string Dropped = F.Shown(F.In, A.Name);
  if (Made) platform::RemoveAt(JobFd.Fd(), PdfName(A.Name));
  Check(F, Err);
  if (F.Stopped) return;
  int E = 0;
  const std::string Kept = MoveKeepingOthers(JobFd.Fd(), A.Name, F.Errors.Fd.Fd(), E);
  // The log is named after the place the source went.
  const std::string LogName = (Kept.empty() ? A.Name : Kept) + ".log";
  Err << "pelquin: " << Dropped << (Made ? " failed" : " gave no PDF");
  if (Kept.empty())
    Err << "; it cannot be moved to " << F.Shown(F.Errors) << ": " << Why(E) << "; it stays in "
        << F.Shown(F.Work, A.Job) << " and is converted again at the next start";
  platform::RemoveAt(JobFd.Fd(), kLog);
  int L = platform::WriteNewFileAt(JobFd.Fd(), kLog, Log, 0600);
  if (L == 0) L = GiveRightsOf(A.Taken, JobFd.Fd(), kLog);
  if (L == 0)
    L = Place(JobFd.Fd(), kLog, F.Errors.Fd.Fd(), LogName,
              platform::FactsAt(JobFd.Fd(), kLog).Mode);
  if (L == 0) {
    Err << "; see " << F.Shown(F.Errors, LogName) << "\n";
  } else {
    // Then the reason is not lost: it is said here.
    platform::RemoveAt(JobFd.Fd(), kLog);
    Err << "; its log cannot be written to " << F.Shown(F.Errors, LogName) << ": " << Why(L) << "\n"
        << Log;
    if (!Log.empty() && Log.back() != '\n') Err << "\n";
  }
  if (!Kept.empty()) platform::RemoveTreeAt(F.Work.Fd.Fd(), A.Job);
}

void Recover(TFolder& F, std::ostream& Err) {
  for (const std::string& Job : platform::NamesAt(F.Work.Fd.Fd())) {
    if (platform::FactsAt(F.Work.Fd.Fd(), Job).Kind != TFileKind::Folder) continue;
    TFolderFd JobFd;
    if (platform::OpenFolderAt(F.Work.Fd.Fd(), Job, JobFd) != 0) continue;
    if (platform::FactsAt(JobFd.Fd(), kDone).Kind != TFileKind::Missing)
      Commit(F, Job, Err);
    else
      GiveBack(F, Job, false, Err);
  }
}

std::string SetUp(TFolder& F) {
  std::error_code E;
  fs::create_directories(F.Root, E);
  if (const int O = platform::OpenFolder(F.Root.string(), F.RootFd); O != 0)
    return F.Root.string() + " cannot be opened: " + Why(O);
  F.Lock = std::make_unique<platform::TFileLock>((F.Root / ".pqwatch.lock").string());
  if (!F.Lock->Held()) return F.Root.string() + " is already watched by another pelquin";
  for (TSub* S : {&F.In, &F.Out, &F.Errors, &F.Work})
    if (std::string Reason = Hold(F, *S); !Reason.empty()) return Reason;
  F.Events = std::make_unique<platform::TFolderEvents>(F.In.Fd.Fd());
  if (F.Events->Fd() < 0) return F.Shown(F.In) + " cannot be watched";
  return {};
}

// What the writers of In/'s files did since the last look.
void Note(TFolder& F, const platform::TFolderEvents::TEvent& Event) {
  using K = platform::TFolderEvents::TKind;
  TSeen& S = F.Seen[Event.Name];
  switch (Event.Kind) {
    case K::Created:
      S.Created = true;
      S.Complete = false;
      break;
    case K::Opened:
      ++S.Opens;
      break;
    case K::Written:
      S.Written = true;
      S.Complete = false;
      break;
    case K::ClosedAfterWriting:
      S.Opens = std::max(0, S.Opens - 1);
      S.Complete = true;
      S.Written = S.Created = false;
      break;
    case K::ClosedAfterReading:
      S.Opens = std::max(0, S.Opens - 1);
      break;
    case K::MovedIn:
      // A file the watcher put back because it changed is not complete by that.
      if (F.GivenBack.erase(Event.Name)) break;
      S = {};
      S.Complete = true;
      break;
  }
}

// Looks at In/: new files, and files whose size or time changed since; says once
// why anything but a regular file is left alone.
void Look(TFolder& F, Clock::time_point Now, std::ostream& Err) {
  std::set<std::string> Present;
  for (const std::string& Name : platform::NamesAt(F.In.Fd.Fd())) {
    // Hidden files (unfinished copies among them) are never taken.
    if (Name[0] == '.') continue;
    const TFileFacts Facts = platform::FactsAt(F.In.Fd.Fd(), Name);
    if (Facts.Kind == TFileKind::Missing) continue;
    Present.insert(Name);
    if (Facts.Kind != TFileKind::Regular) {
      if (F.Told.insert(Name).second)
        Err << "pelquin: " << F.Shown(F.In, Name) << " is " << KindText(Facts.Kind)
            << ": left alone (only regular files are converted)\n";
      F.Seen.erase(Name);
      continue;
    }
    F.Told.erase(Name);
    auto [It, New] = F.Seen.try_emplace(Name);
    TSeen& S = It->second;
    if (New || S.Since == Clock::time_point{} || S.Size != Facts.Size ||
        S.Time != Facts.ModifiedNs) {
      S.Size = Facts.Size;
      S.Time = Facts.ModifiedNs;
      S.Since = Now;
    }
  }
  for (auto It = F.Seen.begin(); It != F.Seen.end();)
    It = Present.count(It->first) ? std::next(It) : F.Seen.erase(It);
  for (auto It = F.Told.begin(); It != F.Told.end();)
    It = Present.count(*It) ? std::next(It) : F.Told.erase(It);
}

// Takes In/Name into a new job folder; the job folder's name, or empty when it
// stays in In/ (said when it is not a regular file).
std::string Take(TFolder& F, const std::string& Name, TFileFacts& Taken, std::ostream& Err) {
  std::string Job;
  int E = EEXIST;
  for (int N = 1; N < 1000 && E == EEXIST; ++N) {
    Job = N == 1 ? Name : Name.substr(0, 200) + " (" + std::to_string(N) + ")";
    E = platform::MakeFolderAt(F.Work.Fd.Fd(), Job, 0700);
  }
  if (E != 0) {
    if (F.Told.insert(Name).second)
      Err << "pelquin: " << F.Shown(F.In, Name) << " cannot be taken: " << Why(E) << "\n";
    return {};
  }
  TFolderFd JobFd;
  E = platform::OpenFolderAt(F.Work.Fd.Fd(), Job, JobFd);
  if (E == 0) E = platform::RenameNoReplaceAt(F.In.Fd.Fd(), Name, JobFd.Fd(), Name);
  if (E != 0) {
    platform::RemoveTreeAt(F.Work.Fd.Fd(), Job);
    if (E != ENOENT && F.Told.insert(Name).second)
      Err << "pelquin: " << F.Shown(F.In, Name) << " cannot be taken: " << Why(E) << "\n";
    return {};
  }
  // Now that nobody else can change it, the file itself is looked at: one put in
  // the place of the file that was seen goes back.
  int Fd = -1;
  E = platform::OpenRegularAt(JobFd.Fd(), Name, Fd, Taken);
  if (Fd >= 0) ::close(Fd);
  if (E != 0) {
    const TFileKind Kind = platform::FactsAt(JobFd.Fd(), Name).Kind;
    Err << "pelquin: " << F.Shown(F.In, Name) << " is " << KindText(Kind)
        << ": left alone (only regular files are converted)\n";
    F.Told.insert(Name);
    GiveBack(F, Job, false, Err);
    return {};
  }
  return Job;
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
    std::error_code E;
    if (fs::exists(fs::symlink_status(F->Root / "folder.cfg", E))) F->Cfg = F->Root / "folder.cfg";
    F->Settings = ReadFolderSettings(F->Cfg.string());
    if (const std::string Why = SetUp(*F); !Why.empty()) {
      Err << "pelquin: " << Why << "\n";
      return 1;
    }
    Recover(*F, Err);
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
    const std::string Pdf = PdfName(A.Name);
    F.Bases.erase(Pdf);
    TFolderFd JobFd;
    if (platform::OpenFolderAt(F.Work.Fd.Fd(), A.Job, JobFd) != 0) {
      Err << "pelquin: the job folder of " << F.Shown(F.In, A.Name) << " is gone\n";
      return;
    }
    const bool Made =
        Pdf != A.Name && platform::FactsAt(JobFd.Fd(), Pdf).Kind == TFileKind::Regular;
    const TFileFacts Now = platform::FactsAt(JobFd.Fd(), A.Name);
    if (R.End.Status != 0 && R.End.Status != 1 && !R.End.Signal) {
      // Ended from outside (the watcher is stopping): taken again later.
      GiveBack(F, A.Job, false, Err);
    } else if (Now.Kind == TFileKind::Regular &&
               (!Now.SameFileAs(A.Taken) || Now.Size != A.Taken.Size ||
                Now.ModifiedNs != A.Taken.ModifiedNs)) {
      // Its writer was not done: the file goes back and is taken when complete.
      Err << "pelquin: " << F.Shown(F.In, A.Name)
          << " changed while it was converted; it is taken again when complete\n";
      GiveBack(F, A.Job, true, Err);
    } else if (F.Stopped) {
      // Left for the next start: committed then when it has its marker.
      if (R.End.Status == 0 && Made) platform::WriteNewFileAt(JobFd.Fd(), kDone, {}, 0600);
    } else if (R.End.Status == 0 && Made) {
      if (const int E = platform::WriteNewFileAt(JobFd.Fd(), kDone, {}, 0600); E != 0)
        Err << "pelquin: the PDF of " << F.Shown(F.In, A.Name)
            << " was made but cannot be kept: " << F.Shown(F.Work, A.Job) << "/" << kDone << ": "
            << Why(E) << "; it is converted again at the next start\n";
      else if (Commit(F, A.Job, Err))
        Err << "pelquin: " << F.Shown(F.In, A.Name) << " -> " << F.Shown(F.Out, Pdf) << "\n";
    } else {
      // The log names the file as the user dropped it, not the job folder's copy.
      std::string Log = R.Err;
      const std::string Taken = platform::PathThrough(F.Work.Fd.Fd()) + "/" + A.Job + "/" + A.Name,
                        Dropped = F.Shown(F.In, A.Name);
      for (auto At = Log.find(Taken); At != std::string::npos; At = Log.find(Taken, At))
        Log.replace(At, Taken.size(), Dropped);
      if (R.End.Signal) {
        TJob J{Dropped, {}, ModeForNamedFile(0, A.Name)};
        Log += WorkerEndedText(J, R.End.Signal) + "\n";
      } else if (R.End.Status == 0) {
        Log += "pelquin: the conversion of " + Dropped + " ended without a PDF\n";
      }
      Fail(F, A, Log, Made, Err);
    }
    Err.flush();
  };

  auto LastLook = Clock::time_point{};
  for (;;) {
    std::vector<int> Fds;
    for (auto& F : Watched)
      if (!F->Stopped) Fds.push_back(F->Events->Fd());
    for (const TWorkerResult& R : Pool.Wait(100, Fds)) Finish(R);
    if (Pool.Signal()) break;
    if (Active.empty() &&
        std::all_of(Watched.begin(), Watched.end(), [](const auto& F) { return F->Stopped; })) {
      Err << "pelquin: no folder is left to watch\n";
      if (ReleaseOffice) ReleaseOffice();
      return 1;
    }
    const Clock::time_point Now = Clock::now();
    bool Events = false;
    for (auto& F : Watched)
      if (!F->Stopped)
        for (const auto& Event : F->Events->Read()) {
          Events = true;
          Note(*F, Event);
        }
    if (!Events && Now - LastLook < std::chrono::milliseconds(250)) continue;
    LastLook = Now;
    for (auto& F : Watched) {
      Check(*F, Err);
      if (F->Stopped) continue;
      Look(*F, Now, Err);
      for (auto It = F->Seen.begin(); It != F->Seen.end() && Pool.HasRoom();) {
        const std::string Name = It->first;
        const TSeen& S = It->second;
        const bool Settled =
            Now - S.Since >= std::chrono::milliseconds(F->Settings.SettleMilliseconds);
        if (S.WaitsForClose() || (!S.Complete && !Settled) || F->Bases.count(PdfName(Name))) {
          ++It;
          continue;
        }
        It = F->Seen.erase(It);
        TFileFacts Taken;
        const std::string Job = Take(*F, Name, Taken, Err);
        if (Job.empty()) continue;
        if (!OfficeHeld && Options.HoldOffice &&
            ModeForNamedFile(0, Name) != TDocumentMode::dmPostScript) {
          OfficeHeld = true;
          try {
            ReleaseOffice = Options.HoldOffice();
          } catch (const std::exception&) {
            // The run says what is wrong with the suite.
          }
        }
        // The log in Errors/ keeps Ghostscript's whole messages.
        std::vector<std::string> Args{"--verbose"};
        if (Options.TimeLimit > 0)
          Args.insert(Args.end(), {"--timeout", std::to_string(Options.TimeLimit)});
        if (!F->Cfg.empty()) Args.insert(Args.end(), {"/cfg", F->Cfg.string()});
        // Through the job folders' descriptor: a name on the way that others may
        // change (the watched folder's .pqwork) cannot lead the run elsewhere.
        Args.push_back(platform::PathThrough(F->Work.Fd.Fd()) + "/" + Job + "/" + Name);
        std::string Why;
        const int Id = Pool.Start(Args, Why);
        if (Id < 0) {
          Err << "pelquin: " << Why << "\n";
          GiveBack(*F, Job, false, Err);
          continue;
        }
        Active[Id] = {F.get(), Name, Job, Taken};
        F->Bases.insert(PdfName(Name));
      }
    }
    Err.flush();
  }
  const int Signal = Pool.Signal();
  Pool.StopAll();
  // Results that came in while stopping: finished ones are kept, the rest go back.
  for (auto& [Id, A] : Active) GiveBack(*A.Folder, A.Job, false, Err);
  if (ReleaseOffice) ReleaseOffice();
  return 128 + Signal;
}

}  // namespace pq::batch
