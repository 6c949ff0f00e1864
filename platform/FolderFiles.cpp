// SPDX-License-Identifier: AGPL-3.0-or-later
#include "platform/FolderFiles.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>

namespace pq::platform {

// Works on files through the Linux system calls that take a folder descriptor, so a caller opens a
// folder once into a TFolderFd and passes its descriptor to each later step. A copy runs from
// OpenRegularAt through a new part file, WriteAll and Finish to a rename, and only that rename
// makes the target name appear. Failures travel as errno values, so errno must be read before
// another call can change it. Folder descriptors passed in stay open and remain the caller's.
TFolderFd::~TFolderFd() {
  if (FFd >= 0) ::close(FFd);
}

// The descriptor has one owner: the folder held before is closed, and Other is left at -1 so that
// its destructor closes nothing. Without the self check, a self-move would close the folder it
// keeps.
TFolderFd& TFolderFd::operator=(TFolderFd&& Other) noexcept {
  if (this != &Other) {
    if (FFd >= 0) ::close(FFd);
    FFd = Other.FFd;
    Other.FFd = -1;
  }
  return *this;
}

namespace {

TFileFacts FromStat(const struct stat& St) {
  TFileFacts F;
  const mode_t T = St.st_mode & S_IFMT;
  // Links show up as Link only when the caller used a stat that does not follow them. Device is
  // the remainder: character and block devices, and whatever matches none of the kinds above.
  F.Kind = T == S_IFREG    ? TFileKind::Regular
           : T == S_IFDIR  ? TFileKind::Folder
           : T == S_IFLNK  ? TFileKind::Link
           : T == S_IFIFO  ? TFileKind::Fifo
           : T == S_IFSOCK ? TFileKind::Socket
                           : TFileKind::Device;
  F.Owner = St.st_uid;
  F.Group = St.st_gid;
  // 07777 keeps set-user-ID, set-group-ID and sticky along with the nine permission bits, and
  // drops the file type.
  F.Mode = St.st_mode & 07777;
  F.Size = static_cast<std::uint64_t>(St.st_size);
  F.Device = St.st_dev;
  F.Inode = St.st_ino;
  F.Links = St.st_nlink;
  F.ChangedNs = St.st_ctim.tv_sec * 1000000000LL + St.st_ctim.tv_nsec;
  F.ModifiedNs = St.st_mtim.tv_sec * 1000000000LL + St.st_mtim.tv_nsec;
  return F;
}

// Takes the result of a call made in its argument, so errno is still that call's own.
int Done(int Result) { return Result == 0 ? 0 : errno; }

bool WriteAll(int Fd, const char* Data, size_t Size) {
  while (Size > 0) {
    const ssize_t N = ::write(Fd, Data, Size);
    if (N < 0) {
      // A signal interrupted the call before anything was written, so the same bytes are tried
      // again.
      if (errno == EINTR) continue;
      return false;
    }
    // write may take fewer bytes than asked: if 4096 of 10000 go out, the next round starts at
    // byte 4096 with 5904 left.
    Data += N;
    Size -= static_cast<size_t>(N);
  }
  return true;
}

// A new hidden file in Dir, named as the converter's partial files are (so that
// a later run removes one a killed process left); its name in Name.
int NewPartAt(int Dir, unsigned Mode, std::string& Name, int& Fd) {
  static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  // A name already taken costs one try and new random letters; after 100 such tries the caller
  // gets EEXIST.
  for (int Try = 0; Try < 100; ++Try) {
    unsigned char Random[6] = {};
    if (::getrandom(Random, sizeof Random, 0) != sizeof Random) return errno ? errno : EIO;
    Name = ".pqpart" + std::to_string(::getpid()) + "-";
    for (unsigned char C : Random) Name += kLetters[C % (sizeof kLetters - 1)];
    // O_EXCL makes creation fail on any existing entry, a link included, so the descriptor is
    // always of a file made here.
    Fd = ::openat(Dir, Name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                  static_cast<mode_t>(Mode));
    if (Fd >= 0) {
      // The umask may have taken rights away that the file must have.
      if (::fchmod(Fd, static_cast<mode_t>(Mode)) != 0) {
        // Saved first, because the close and unlink that follow may overwrite errno.
        const int E = errno;
        ::close(Fd);
        ::unlinkat(Dir, Name.c_str(), 0);
        return E;
      }
      return 0;
    }
    if (errno != EEXIST) return errno;
  }
  return EEXIST;
}

// Writes, syncs and closes; the first failure's errno, or 0.
int Finish(int Fd, bool Written) {
  // With Written false, errno must still be that of the failed read or write, so callers may not
  // make a failing call in between.
  int E = Written ? 0 : (errno ? errno : EIO);
  if (::fsync(Fd) != 0 && E == 0) E = errno;
  // The descriptor is closed even after an earlier failure, and the first error is the one kept.
  if (::close(Fd) != 0 && E == 0) E = errno;
  return E;
}

}  // namespace

TFileFacts FactsAt(int Dir, const std::string& Name) {
  struct stat St {};
  // Any failure reads as Missing, not just an absent entry: a folder that may not be searched
  // gives the same answer.
  if (::fstatat(Dir, Name.c_str(), &St, AT_SYMLINK_NOFOLLOW) != 0) return {};
  return FromStat(St);
}

TFileFacts FactsOf(int Fd) {
  struct stat St {};
  if (::fstat(Fd, &St) != 0) return {};
  return FromStat(St);
}

int OpenFolder(const std::string& Path, TFolderFd& Folder) {
  const int Fd = ::open(Path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (Fd < 0) return errno;
  // The move assignment closes a folder the caller's object already held; on failure that object
  // is left as it was.
  Folder = TFolderFd(Fd);
  return 0;
}

int OpenFolderAt(int Dir, const std::string& Name, TFolderFd& Folder) {
  const int Fd = ::openat(Dir, Name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (Fd < 0) return errno;
  Folder = TFolderFd(Fd);
  return 0;
}

int MakeFolderAt(int Dir, const std::string& Name, unsigned Mode) {
  return Done(::mkdirat(Dir, Name.c_str(), static_cast<mode_t>(Mode)));
}

int OpenRegularAt(int Dir, const std::string& Name, int& Fd, TFileFacts& Facts) {
  // O_NONBLOCK lets the open of a FIFO return without a writer, so the kind can be checked
  // afterwards on the descriptor, where a rename can no longer change the answer.
  Fd = ::openat(Dir, Name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  // With O_NOFOLLOW a link as the last part gives ELOOP, reported like the other entries that are
  // not regular files.
  if (Fd < 0) return errno == ELOOP ? EINVAL : errno;
  Facts = FactsOf(Fd);
  if (Facts.Kind != TFileKind::Regular) {
    ::close(Fd);
    Fd = -1;
    return EINVAL;
  }
  return 0;
}

std::vector<std::string> NamesAt(int Dir) {
  std::vector<std::string> Names;
  // closedir closes the descriptor given to fdopendir, so the listing uses one of its own. Opening
  // "." also gives a fresh read position, which a dup of Dir would share.
  const int Fd = ::openat(Dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (Fd < 0) return Names;
  DIR* D = ::fdopendir(Fd);
  if (!D) {
    ::close(Fd);
    return Names;
  }
  while (const dirent* E = ::readdir(D)) {
    const std::string N = E->d_name;
    if (N != "." && N != "..") Names.push_back(N);
  }
  ::closedir(D);
  return Names;
}

int RenameNoReplaceAt(int FromDir, const std::string& From, int ToDir, const std::string& To) {
  if (::renameat2(FromDir, From.c_str(), ToDir, To.c_str(), RENAME_NOREPLACE) == 0) return 0;
  // These three can mean that the rename flag is unsupported; others, such as EEXIST or EXDEV, are
  // final.
  if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return errno;
  // A file system without the no-replace rename: a hard link never replaces either.
  if (::linkat(FromDir, From.c_str(), ToDir, To.c_str(), 0) != 0) return errno;
  ::unlinkat(FromDir, From.c_str(), 0);
  return 0;
}

int RenameAt(int FromDir, const std::string& From, int ToDir, const std::string& To) {
  return Done(::renameat(FromDir, From.c_str(), ToDir, To.c_str()));
}

int CopyIntoAt(int FromDir, const std::string& From, int ToDir, const std::string& To, bool Replace,
               unsigned Mode) {
  int In = -1;
  TFileFacts Facts;
  // The source is opened first, so a missing or unsuitable one leaves no part file behind.
  if (const int E = OpenRegularAt(FromDir, From, In, Facts); E != 0) return E;
  std::string Part;
  int Out = -1;
  if (const int E = NewPartAt(ToDir, Mode, Part, Out); E != 0) {
    ::close(In);
    return E;
  }
  bool Ok = true;
  char Buf[1 << 16];
  for (;;) {
    const ssize_t N = ::read(In, Buf, sizeof Buf);
    if (N == 0) break;
    if (N < 0 && errno == EINTR) continue;
    if (N < 0 || !WriteAll(Out, Buf, static_cast<size_t>(N))) {
      Ok = false;
      break;
    }
  }
  const int ReadError = Ok ? 0 : errno;
  ::close(In);
  int E = Finish(Out, Ok);
  if (E == 0 && ReadError != 0) E = ReadError;
  // The rename comes after the sync and close, so To never names unsynced content. Without
  // Replace, an existing To is noticed only here, after the whole copy.
  if (E == 0)
    E = Replace ? RenameAt(ToDir, Part, ToDir, To) : RenameNoReplaceAt(ToDir, Part, ToDir, To);
  if (E != 0) ::unlinkat(ToDir, Part.c_str(), 0);
  return E;
}

int WriteNewFileAt(int Dir, const std::string& Name, const std::string& Text, unsigned Mode) {
  const int Fd = ::openat(Dir, Name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                          static_cast<mode_t>(Mode));
  if (Fd < 0) return errno;
  const bool Ok = WriteAll(Fd, Text.data(), Text.size());
  const int E = Finish(Fd, Ok);
  // Reached only when the open above created the file, so an entry that was there before is never
  // removed.
  if (E != 0) ::unlinkat(Dir, Name.c_str(), 0);
  return E;
}

int SetRightsAt(int Dir, const std::string& Name, unsigned Mode, long Group) {
  // Through a descriptor opened without following a link: the rights go to the
  // file that is there, not to a link's target.
  const int Fd = ::openat(Dir, Name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
  if (Fd < 0) return errno;
  // fchmod and fchown refuse an O_PATH descriptor, while this /proc path leads chmod and chown to
  // the same file.
  const std::string Self = "/proc/self/fd/" + std::to_string(Fd);
  struct stat St {};
  int E = ::fstat(Fd, &St) != 0 ? errno : (S_ISLNK(St.st_mode) ? EINVAL : 0);
  // The group is changed before the mode because chown may clear the set-user-ID and set-group-ID
  // bits. A group the file already has is not set again.
  if (E == 0 && Group >= 0 && static_cast<gid_t>(Group) != St.st_gid &&
      ::chown(Self.c_str(), static_cast<uid_t>(-1), static_cast<gid_t>(Group)) != 0)
    E = errno;
  if (E == 0 && ::chmod(Self.c_str(), static_cast<mode_t>(Mode)) != 0) E = errno;
  ::close(Fd);
  return E;
}

int RemoveAt(int Dir, const std::string& Name, bool Folder) {
  return Done(::unlinkat(Dir, Name.c_str(), Folder ? AT_REMOVEDIR : 0));
}

int RemoveTreeAt(int Dir, const std::string& Name) {
  const TFileFacts F = FactsAt(Dir, Name);
  if (F.Kind == TFileKind::Missing) return ENOENT;
  if (F.Kind != TFileKind::Folder) return RemoveAt(Dir, Name);
  TFolderFd Sub;
  if (const int E = OpenFolderAt(Dir, Name, Sub); E != 0) return E;
  // Job folders are flat; the depth of a tree is bounded by the file system.
  for (const std::string& N : NamesAt(Sub.Fd())) RemoveTreeAt(Sub.Fd(), N);
  // Failures on single entries are not returned above; whatever stayed makes this call fail with
  // ENOTEMPTY.
  return RemoveAt(Dir, Name, true);
}

std::string PathThrough(int Fd) {
  // The number is used instead of "self" because a child process would resolve "self" to its own
  // descriptors.
  return "/proc/" + std::to_string(::getpid()) + "/fd/" + std::to_string(Fd);
}

unsigned NewFileRights() {
  // The umask call can read the mask only by setting it, for all threads at once; this file shows
  // it without a change. A mask of 0022 gives 0644, which is also the answer when no such line is
  // found.
  std::ifstream Status("/proc/self/status");
  for (std::string Line; std::getline(Status, Line);)
    if (Line.rfind("Umask:", 0) == 0)
      return 0666u & ~static_cast<unsigned>(std::strtoul(Line.c_str() + 6, nullptr, 8));
  return 0644;
}

std::string ErrorText(int Error) { return std::strerror(Error); }

}  // namespace pq::platform
