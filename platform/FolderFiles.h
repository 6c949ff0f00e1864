// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once
// Files inside folders held open by descriptor: what is done in a folder that
// others may write reaches the folder that was opened and checked, never one put
// in its place by name, and never follows a symbolic link. Results are 0 or the
// errno value of the failure.
#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

namespace pq::platform {

// An open folder; closed with the object.
class TFolderFd {
 public:
  TFolderFd() = default;
  explicit TFolderFd(int Fd) : FFd(Fd) {}
  ~TFolderFd();
  TFolderFd(TFolderFd&& Other) noexcept : FFd(Other.FFd) { Other.FFd = -1; }
  TFolderFd& operator=(TFolderFd&& Other) noexcept;
  TFolderFd(const TFolderFd&) = delete;
  TFolderFd& operator=(const TFolderFd&) = delete;
  int Fd() const { return FFd; }
  bool Open() const { return FFd >= 0; }

 private:
  int FFd = -1;
};

enum class TFileKind { Missing, Regular, Folder, Link, Fifo, Device, Socket };

struct TFileFacts {
  TFileKind Kind = TFileKind::Missing;
  uid_t Owner = 0;
  gid_t Group = 0;
  unsigned Mode = 0;  // the permission bits
  std::uint64_t Size = 0, Device = 0, Inode = 0, Links = 0;
  std::int64_t ChangedNs = 0, ModifiedNs = 0;
  bool SameFileAs(const TFileFacts& Other) const {
    return Kind != TFileKind::Missing && Device == Other.Device && Inode == Other.Inode;
  }
};

// The entry Name of Dir as it is (a link is a link); Kind Missing when there is none.
TFileFacts FactsAt(int Dir, const std::string& Name);
// The open file or folder Fd; Links is 0 once it was removed.
TFileFacts FactsOf(int Fd);

// Opens the folder Path (a path, not relative to a descriptor; a link there is
// followed: the caller named it).
int OpenFolder(const std::string& Path, TFolderFd& Folder);
// Opens the folder Name inside Dir, never through a link.
int OpenFolderAt(int Dir, const std::string& Name, TFolderFd& Folder);
// Makes the folder Name inside Dir (EEXIST when anything has that name).
int MakeFolderAt(int Dir, const std::string& Name, unsigned Mode);

// Opens the entry Name of Dir for reading only when it is a regular file (never
// through a link, never waiting on a FIFO or device); Facts are of the file
// opened. EINVAL when it is something else. Fd is closed by the caller.
int OpenRegularAt(int Dir, const std::string& Name, int& Fd, TFileFacts& Facts);

// The names in Dir but "." and "..".
std::vector<std::string> NamesAt(int Dir);

// Renames From (in FromDir) to To (in ToDir) without ever replacing an existing
// To; the file keeps its owner and rights. EXDEV across file systems.
int RenameNoReplaceAt(int FromDir, const std::string& From, int ToDir, const std::string& To);
// Renames, replacing an existing To (a link there is replaced, not followed).
int RenameAt(int FromDir, const std::string& From, int ToDir, const std::string& To);

// Copies the regular file From (in FromDir) into ToDir as To, through a new
// hidden file there and one rename, so that To is never partial; with Replace an
// existing To is replaced, otherwise EEXIST. The copy gets Mode. Every write
// is checked and synced; nothing of the copy remains on failure.
int CopyIntoAt(int FromDir, const std::string& From, int ToDir, const std::string& To, bool Replace,
               unsigned Mode);

// Writes Text into a new file Name of Dir (never through a link, never over a
// file) with Mode, synced. Nothing remains on failure.
int WriteNewFileAt(int Dir, const std::string& Name, const std::string& Text, unsigned Mode);

// Gives the entry Name of Dir the rights Mode and, when Group is not -1, that
// group (only a group this user is in can be given).
int SetRightsAt(int Dir, const std::string& Name, unsigned Mode, long Group = -1);

// Removes the entry Name of Dir (a file, or an empty folder with Folder).
int RemoveAt(int Dir, const std::string& Name, bool Folder = false);
// Removes the folder Name of Dir with what is in it, never following a link.
int RemoveTreeAt(int Dir, const std::string& Name);

// A path to the open folder Fd that reaches it whatever names change on the
// way, for this process's children of the same user (while Fd stays open).
std::string PathThrough(int Fd);

// The rights a new file gets: 0666 less this process's umask.
unsigned NewFileRights();

// The system's text for an errno value.
std::string ErrorText(int Error);

}  // namespace pq::platform
