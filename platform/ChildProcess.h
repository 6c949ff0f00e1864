// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once
// Child processes of a pool: started with their output on pipes, waited for
// with the termination signals delivered as readable data, and ended with their
// parent.
#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

namespace pq::platform {

struct TChild {
  pid_t Pid = -1;
  int Out = -1;  // read ends of the child's standard output and error
  int Err = -1;
  int Error = 0;  // with Pid -1: why it could not be started (an errno value)
};

// How many children of StartChild or ForkChild this process may have at once by
// its limits on open descriptors and on the user's processes, each child
// counted with Processes processes of its own and Descriptors descriptors of
// this process; at least 1.
int ChildrenAllowed(int Processes, int Descriptors = 2);

// The errno value of a start that may succeed once a running child has ended.
bool StartMayWork(int Error);

// Starts Program with Arguments (without its name) and exactly Environment
// ("NAME=value"); standard input is /dev/null. The child starts with no signal
// blocked and the termination signals at their defaults, whatever this process
// has. The read ends do not block. Pid -1 when it could not be started.
TChild StartChild(const std::string& Program, const std::vector<std::string>& Arguments,
                  const std::vector<std::string>& Environment, const std::vector<int>& Keep = {});

// As StartChild, but the child is a copy of this process that runs Body and ends
// with what it returns; it keeps no descriptor but its standard ones. Saves
// loading the program and its libraries again; only for a process without
// other threads (see OnlyThread). Keep: descriptors it keeps besides (as they
// are numbered here). Pid -1 when it could not be started.
TChild ForkChild(const std::function<int()>& Body, const std::vector<std::string>& Environment,
                 const std::vector<int>& Keep = {});

// Keeps the place of this program's own command line (from main), so that a
// copy made by ForkChild can show its own there (ps, /proc/PID/cmdline) with
// ShowCommandLine: cut to the room of the original.
void KeepCommandLinePlace(int Argc, char** Argv);
void ShowCommandLine(const std::vector<std::string>& Args);

// Loads the libraries (by file name) into this process for good, so that
// copies made by ForkChild find them loaded; one that cannot be loaded is skipped.
void KeepLibrariesLoaded(const std::vector<std::string>& Names);

struct TChildEnd {
  int Status = -1;  // exit status, or -1
  int Signal = 0;   // the signal that ended it, or 0
};

// Reaps the child when it has ended (Wait: waits for it); false when it still runs.
bool ReapChild(pid_t Pid, TChildEnd& End, bool Wait);

// The running program's own file.
std::string SelfProgram();

// This process receives SIGTERM when the process Parent ends (also by SIGKILL);
// at once when Parent is gone already.
void EndWithParent(pid_t Parent);

// The number of processors this process may run on (at least 1).
int UsableProcessors();

// SIGTERM, SIGINT and SIGHUP blocked on the calling thread (and the threads it
// starts later) and readable from Fd() instead. Make it before any thread starts.
class TSignalReader {
 public:
  TSignalReader();
  ~TSignalReader();
  TSignalReader(const TSignalReader&) = delete;
  TSignalReader& operator=(const TSignalReader&) = delete;
  int Fd() const { return FFd; }
  // The signal that came, or 0.
  int Take();

 private:
  int FFd = -1;
};

// An exclusive lock on a file (created when missing) held while the object lives;
// Held() is false when another process holds it.
class TFileLock {
 public:
  explicit TFileLock(const std::string& Path);
  ~TFileLock();
  TFileLock(const TFileLock&) = delete;
  TFileLock& operator=(const TFileLock&) = delete;
  bool Held() const { return FFd >= 0; }

 private:
  int FFd = -1;
};

// What happens to the files of one folder (not in its subfolders): created,
// opened, written, closed, moved in.
class TFolderEvents {
 public:
  explicit TFolderEvents(const std::string& Folder);
  // The open folder FolderFd, whatever name it has now.
  explicit TFolderEvents(int FolderFd);
  ~TFolderEvents();
  TFolderEvents(const TFolderEvents&) = delete;
  TFolderEvents& operator=(const TFolderEvents&) = delete;
  int Fd() const { return FFd; }
  enum class TKind { Created, Opened, Written, ClosedAfterWriting, ClosedAfterReading, MovedIn };
  struct TEvent {
    std::string Name;
    TKind Kind = TKind::Written;
    bool Complete() const { return Kind == TKind::ClosedAfterWriting || Kind == TKind::MovedIn; }
  };
  // The events that are ready to read (none when none are).
  std::vector<TEvent> Read();

 private:
  void Add(const std::string& Path);
  int FFd = -1;
};

}  // namespace pq::platform
