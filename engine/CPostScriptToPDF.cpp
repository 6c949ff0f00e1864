// SPDX-License-Identifier: AGPL-3.0-or-later
#include "engine/CPostScriptToPDF.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <system_error>

#include "bridge/pqbridge.h"
#include "engine/FinishedPdf.h"
#include "engine/GhostscriptLocation.h"
#include "engine/Presets.h"
#include "engine/WarmGhostscript.h"
#include "platform/EndedText.h"
#include "platform/Registry.h"
#include "platform/Shell.h"
#include "platform/SignalCleanup.h"
#include "platform/TempFiles.h"
#include "platform/Worker.h"
#include "platform/WrittenFile.h"

namespace fs = std::filesystem;

namespace pq {

namespace {

// The error_code overloads turn an unreachable path into "absent" where the plain ones would
// throw. An empty name and a folder count as absent too.
bool FileExists(const std::string& name) {
  std::error_code ec;
  return !name.empty() && fs::exists(name, ec) && !fs::is_directory(name, ec);
}

void RemoveFile(const std::string& name) {
  std::error_code ec;
  if (!name.empty()) fs::remove(name, ec);
}

// Anything but blanks and control characters.
bool HasText(const std::string& s) {
  return std::any_of(s.begin(), s.end(),
                     [](char c) { return static_cast<unsigned char>(c) > ' '; });
}

// A name inside the argument file: Ghostscript groups a double-quoted word, so
// blanks in the temporary folder do not split it; a quote inside is written \".
std::string Quoted(const std::string& name) {
  std::string q = "\"";
  for (char c : name) {
    if (c == '"') q += '\\';
    q += c;
  }
  return q + "\"";
}

// OutputFile treats "%" as the start of a page-number format; "%%" is a plain "%".
std::string OutputFileName(const std::string& name) {
  std::string r;
  for (char c : name) {
    r += c;
    if (c == '%') r += '%';
  }
  return r;
}

void WriteLinesFile(const std::string& fileName, const std::vector<std::string>& lines) {
  std::ofstream out(fileName, std::ios::binary | std::ios::trunc);
  for (const std::string& l : lines) out << l << "\r\n";
  // Buffered text may reach the disk only on closing, so the stream is tested afterwards; a full
  // disk would otherwise go unnoticed.
  out.close();
  if (!out) throw std::runtime_error("cannot write " + fileName);
}

// Printed by the page check after the document; never passed on to OnMessage.
constexpr char kNoPageMarker[] = "%%[Pelquin: no page]%%";
// Printed by the page hook for each page done; never passed on either.
constexpr char kPageMarker[] = "%%[Pelquin: page]%%";

std::string TextOf(const char* text, std::int32_t len) {
  if (!text || len < 0) return {};
  // The bridge's own messages are zero-terminated with a length of 0;
  // Ghostscript's text is exactly len bytes with no terminator.
  return len == 0 ? std::string(text) : std::string(text, static_cast<size_t>(len));
}

}  // namespace

// The three callbacks handed to the bridge, with the converter as their context.
// Nothing may escape into Ghostscript.
struct TPostScriptToPDFCallbacks {
  static std::int32_t StdInProc(void* context, char* buffer, std::int32_t len) {
    auto* c = static_cast<TPostScriptToPDF*>(context);
    if (!c || !c->OnInputNeeded || len <= 0) return 0;
    try {
      std::string data;
      std::int32_t n = c->OnInputNeeded(c, data, len);
      if (n <= 0) return n;
      n = std::min({n, len, static_cast<std::int32_t>(data.size())});
      data.copy(buffer, static_cast<size_t>(n));
      return n;
    } catch (...) {
      c->FCallbackFailed = true;
      return 0;
    }
  }
  static void Deliver(TPostScriptToPDF* c, TStdOutCallBack TPostScriptToPDF::*event,
                      const char* text, std::int32_t len) {
    if (!c || !(c->*event)) return;
    try {
      (c->*event)(c, TextOf(text, len), len);
    } catch (...) {
      c->FCallbackFailed = true;
    }
  }
  // Takes the page hook's markers out of Ghostscript's text, each a page done.
  static bool TakePages(TPostScriptToPDF* c, std::string& t) {
    bool found = false;
    for (size_t at = t.find(kPageMarker); at != std::string::npos; at = t.find(kPageMarker, at)) {
      t.erase(at, std::strlen(kPageMarker));
      found = true;
      ++c->FPagesDone;
      if (c->OnPageDone) {
        try {
          c->OnPageDone(c, c->FPagesDone);
        } catch (...) {
          c->FCallbackFailed = true;
        }
      }
    }
    return found;
  }
  static void StdOutProc(void* context, const char* text, std::int32_t len) {
    auto* c = static_cast<TPostScriptToPDF*>(context);
    if (c && text && len > 0) {
      std::string t(text, static_cast<size_t>(len));
      const bool pages = TakePages(c, t);
      const size_t at = t.find(kNoPageMarker);
      if (at != std::string::npos) {
        c->FNoPage = true;
        t.erase(at, std::strlen(kNoPageMarker));
      }
      // What is left of a text that carried markers goes on by itself.
      if (pages || at != std::string::npos) {
        if (!t.empty())
          Deliver(c, &TPostScriptToPDF::OnMessage, t.data(), static_cast<std::int32_t>(t.size()));
        return;
      }
    }
    Deliver(c, &TPostScriptToPDF::OnMessage, text, len);
  }
  static void StdErrProc(void* context, const char* text, std::int32_t len) {
    auto* c = static_cast<TPostScriptToPDF*>(context);
    // Ghostscript reports a failed write of its output when it closes the device,
    // and still ends the job as a success.
    if (c && text && len > 0) {
      c->FErrorTail.append(text, static_cast<size_t>(len));
      if (!c->FCloseFailed && c->FErrorTail.find(" on closing ") != std::string::npos) {
        c->FCloseFailed = true;
        // Asked at once: the room may be there again by the time the job ends.
        if (c->FOutputFd >= 0) c->FCloseProblem = platform::WriteProblem(c->FOutputFd);
      }
      constexpr size_t kKeep = 64;
      if (c->FErrorTail.size() > kKeep) c->FErrorTail.erase(0, c->FErrorTail.size() - kKeep);
    }
    Deliver(c, &TPostScriptToPDF::OnError, text, len);
  }
};

namespace {

std::int32_t RunGhostscript(const std::string& library, const std::string& program,
                            const std::string& argumentFile, const TGSJobCallbacks& callbacks) {
  std::string arg0 = program;
  std::string arg1 = "@" + argumentFile;
  char* argv[] = {arg0.data(), arg1.data(), nullptr};
  return CallGSWithCallbacks(library.c_str(), 2, argv, &callbacks);
}

}  // namespace

TPostScriptToPDF::TPostScriptToPDF() {
  // Applying a preset at once gives the job options defined values before a setter is called.
  FOptimizeFor = TOptimizeFor::ofAllRound;
  ApplyPreset();
}

TPostScriptToPDF::~TPostScriptToPDF() = default;

// ---- Properties other than job options ----

void TPostScriptToPDF::UpdatePDFName() {
  FPDFFileName = fs::path(FPostScriptFileName).replace_extension(".pdf").string();
}

void TPostScriptToPDF::SetPostScriptFileName(const std::string& Value) {
  FPostScriptFileName = Value;
  // The PDF name follows the input: "/a/letter.ps" gives "/a/letter.pdf", and a name without an
  // extension gets one.
  if (FAutoPDFName) UpdatePDFName();
}

void TPostScriptToPDF::SetAutoPDFName(bool Value) {
  FAutoPDFName = Value;
  if (Value && HasText(FPostScriptFileName)) UpdatePDFName();
}

void TPostScriptToPDF::SetGhostScriptPath(const std::string& Value) {
  std::string p = Value;
  while (!p.empty() && p.back() == '/') p.pop_back();
  // The folder is stored with a single slash at its end, since the library's path is made by plain
  // concatenation: "/usr/lib//" becomes "/usr/lib/".
  FGhostScriptPath = p + "/";
}

void TPostScriptToPDF::SetAutoFindGSPath(bool Value) {
  // Setting the same value again must not start another search.
  if (Value == FAutoFindGSPath) return;
  FAutoFindGSPath = Value;
  if (Value) FindGhostscript();
}

bool TPostScriptToPDF::FindGhostscript() {
  // A library that is still where it was last known wins, so the registry is searched only when
  // the stored location has gone stale. The folder is cleared first, which means a failed search
  // leaves it empty.
  if (FileExists(FGhostScriptPath + FGhostScriptDll)) return true;
  FGhostScriptPath.clear();
  // A registry set on the converter takes precedence over the system's.
  platform::IRegistry& registry = FRegistry ? *FRegistry : platform::SystemRegistry();
  std::optional<std::string> dll = SearchGhostscriptDll(registry, VersionNumberFormat::DotOnly);
  if (!dll || dll->empty()) return false;
  const size_t slash = dll->rfind('/');
  SetGhostScriptPath(slash == std::string::npos ? std::string() : dll->substr(0, slash));
  FGhostScriptDll = slash == std::string::npos ? *dll : dll->substr(slash + 1);
  return true;
}

// ---- Job options ----

void TPostScriptToPDF::SetOptimizeFor(TOptimizeFor Value) {
  FOptimizeFor = Value;
  // Choosing the custom setting leaves the options as they stand, so the values of the preceding
  // preset serve as its starting point.
  if (Value != TOptimizeFor::ofCustom) ApplyPreset();
}

void TPostScriptToPDF::ApplyPreset() { ApplyJobPreset(FOptions, FOptimizeFor); }

void TPostScriptToPDF::SetOptions(const TJobOptions& Value) {
  FOptions = Value;
  FOptimizeFor = TOptimizeFor::ofCustom;
}

void TPostScriptToPDF::WriteSwitches(std::vector<std::string>& Lines) const {
  for (std::string& line : SwitchLines(FOptions)) Lines.push_back(std::move(line));
}

std::vector<std::string> TPostScriptToPDF::DistillerParamsLines() const {
  return pq::DistillerParamsLines(FOptions);
}

// The caller owns the returned file and has to delete it. When writing fails the partial file is
// removed here before the exception goes on.
std::string TPostScriptToPDF::WriteDistillerParams() const {
  const std::string name = platform::NewTempFileName("Opts");
  try {
    WriteLinesFile(name, DistillerParamsLines());
  } catch (...) {
    RemoveFile(name);
    throw;
  }
  return name;
}

// ---- The conversion run ----

namespace {

// Each prefix serves both to create the temporary item and to find leftovers of it, so the two
// uses must stay in step.
constexpr char kJobPrefix[] = "pqjob";     // private job folders in the temporary folder
constexpr char kPartPrefix[] = ".pqpart";  // unfinished PDFs beside the target
// Runs after the document (not when it ends with quit): a job that drew no page
// would still give pdfwrite's blank page.
const std::string kPageCheck =
    std::string("systemdict begin currentpagedevice /PageCount get 0 eq { flush (") +
    kNoPageMarker + ") print flush } if end";

// Runs before the document: each page that the device's own EndPage procedure
// lets out prints a marker.
const std::string kPageHook =
    std::string(
        "<< /EndPage currentpagedevice /EndPage get [ exch /exec load /dup load { flush (") +
    kPageMarker + ") print flush } /if load ] cvx >> setpagedevice";

std::string Reason(int err) { return std::generic_category().message(err); }

// A PostScript string of any bytes.
std::string PsString(const std::string& text) {
  std::string s = "(";
  for (const char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '(' || c == ')' || c == '\\') {
      s += '\\';
      s += c;
    } else if (u < 0x20 || u >= 0x7f) {
      const char digits[] = {'\\', static_cast<char>('0' + (u >> 6)),
                             static_cast<char>('0' + ((u >> 3) & 7)),
                             static_cast<char>('0' + (u & 7))};
      s.append(digits, 4);
    } else {
      s += c;
    }
  }
  return s + ")";
}

// The warm instance's job output is its descriptor 5; between jobs /dev/null (6)
// takes it, which closes the job's PDF. Nothing else may be written.
const std::vector<std::string> kWarmOutput = {"-dNOOUTERSAVE", "-sOutputFile=/proc/self/fd/6",
                                              "--permit-file-write=/proc/self/fd/5"};

// A job in the warm instance, as it would run alone: its own output file, then
// everything it does inside one save that also holds global VM (no outer save:
// -dNOOUTERSAVE), kept where the job cannot reach it (in an array only the
// execute-only pq$job holds), then what lives outside VM put back as it was: the
// device's Distiller parameters, the user parameters and the random numbers'
// seed. What the job left on its stacks goes first, or restore would refuse.
const std::string kWarmSetUp =
    "userdict /pq$p0 known not { userdict /pq$p0 [ null /restore load ] put "
    "userdict /pq$dp currentdistillerparams put userdict /pq$up currentuserparams put "
    "userdict /pq$rs rrand put } if\n"
    "userdict /pq$job known not { userdict /pq$job {\n"
    " << /OutputFile (/proc/self/fd/5) >> setpagedevice\n"
    " save //pq$p0 exch 0 exch put\n"
    // As alone: a job runs one save level below the outermost.
    " save pop exec\n"
    " clear cleardictstack //pq$p0 cvx exec\n"
    " //pq$dp setdistillerparams //pq$up setuserparams //pq$rs srand\n"
    " << /OutputFile (/proc/self/fd/6) >> setpagedevice\n"
    "} bind executeonly put } if\n";

std::string WarmJobCode(const std::vector<std::string>& files, bool pageHook) {
  std::string code = kWarmSetUp + "{\n";
  if (pageHook) code += kPageHook + "\n";
  // As files named on the command line: an error is told as there, and ends the job.
  for (const std::string& f : files) code += PsString(f) + " .runfile\n";
  code += kPageCheck + "\n} pq$job\n";
  return code;
}

// Removes a file or a folder when the run leaves, unless forgotten.
class TRemoveOnExit {
 public:
  // An empty path means there is nothing to remove. Copying is forbidden because two owners would
  // remove the same path twice.
  explicit TRemoveOnExit(std::string Path) : FPath(std::move(Path)) {}
  TRemoveOnExit(const TRemoveOnExit&) = delete;
  TRemoveOnExit& operator=(const TRemoveOnExit&) = delete;
  ~TRemoveOnExit() {
    if (!FPath.empty()) platform::RemoveFolder(FPath);
  }
  void Forget() { FPath.clear(); }

 private:
  std::string FPath;
};

// Owns one file descriptor and closes it on every way out. Reset closes the one held before, and
// Release gives up ownership without closing.
class TDescriptor {
 public:
  TDescriptor() = default;
  TDescriptor(const TDescriptor&) = delete;
  TDescriptor& operator=(const TDescriptor&) = delete;
  ~TDescriptor() { Close(); }
  void Reset(int fd) {
    Close();
    FFd = fd;
  }
  void Close() {
    if (FFd >= 0) ::close(FFd);
    FFd = -1;
  }
  int Get() const { return FFd; }
  int Release() {
    const int fd = FFd;
    FFd = -1;
    return fd;
  }

 private:
  int FFd = -1;
};

// Opens the file to convert; the reason when it cannot be converted, else empty.
std::string OpenInput(const std::string& name, TDescriptor& fd) {
  // O_NONBLOCK: opening a FIFO must not wait for a writer.
  fd.Reset(::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
  if (fd.Get() < 0) return name + " cannot be read: " + Reason(errno);
  // The open descriptor is examined, not the name, so the checks hold for the very file that is
  // copied later even if the name is given to another one meanwhile.
  struct stat st {};
  if (::fstat(fd.Get(), &st) != 0) return name + " cannot be read: " + Reason(errno);
  if (!S_ISREG(st.st_mode)) return name + " is not a regular file";
  if (st.st_size == 0) return name + " is empty";
  char head[5];
  // pread leaves the file position at the start, so CopyInput still reads from the first byte. A
  // file shorter than five bytes cannot carry the PDF mark and passes.
  const ssize_t n = ::pread(fd.Get(), head, sizeof head, 0);
  if (n < 0) return name + " cannot be read: " + Reason(errno);
  if (n == 5 && std::memcmp(head, "%PDF-", 5) == 0) return name + " is a PDF file, not PostScript";
  return {};
}

// Copies the opened input into a new private file; the reason on failure.
std::string CopyInput(int from, const std::string& name, const std::string& to) {
  TDescriptor out;
  // O_EXCL refuses a name that exists, a symbolic link included, and the mode keeps the copy
  // readable for its owner alone.
  out.Reset(::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
  if (out.Get() < 0) return "Could not copy " + name + ": " + Reason(errno);
  std::vector<char> buf(1 << 16);
  off_t total = 0;
  for (;;) {
    const ssize_t n = ::read(from, buf.data(), buf.size());
    if (n == 0) break;
    if (n < 0) {
      // EAGAIN is possible because the input was opened with O_NONBLOCK.
      if (errno == EINTR || errno == EAGAIN) continue;
      return name + " cannot be read: " + Reason(errno);
    }
    // write may take less than it is given, so the rest of the block is offered again from where
    // it stopped.
    for (ssize_t done = 0; done < n;) {
      const ssize_t w = ::write(out.Get(), buf.data() + done, static_cast<size_t>(n - done));
      if (w < 0) {
        if (errno == EINTR) continue;
        return "Could not copy " + name + ": " + Reason(errno);
      }
      done += w;
    }
    total += n;
  }
  // The size was checked on opening, but the file may have been emptied since.
  if (total == 0) return name + " is empty";
  // Some write errors show only on closing, so the result is tested. Release comes first so that
  // the destructor does not close the same number again, which might by then belong to another
  // file.
  if (::close(out.Release()) != 0) return "Could not copy " + name + ": " + Reason(errno);
  return {};
}

// Ghostscript takes its temporary folder, and the one folder that its safe mode
// lets a job use freely, from TMPDIR: during the job that is the job's own folder.
class TJobTempFolder {
 public:
  explicit TJobTempFolder(const std::string& folder) {
    // The old value is copied before setenv runs, since the pointer from getenv may not survive
    // the change. The flag tells an empty variable from an absent one, so that the destructor
    // restores exactly what was there.
    if (const char* old = std::getenv("TMPDIR")) FOld = old, FHadOld = true;
    ::setenv("TMPDIR", folder.c_str(), 1);
  }
  TJobTempFolder(const TJobTempFolder&) = delete;
  TJobTempFolder& operator=(const TJobTempFolder&) = delete;
  ~TJobTempFolder() {
    if (FHadOld)
      ::setenv("TMPDIR", FOld.c_str(), 1);
    else
      ::unsetenv("TMPDIR");
  }

 private:
  std::string FOld;
  bool FHadOld = false;
};

std::string FolderOf(const std::string& file) {
  const std::string folder = fs::path(file).parent_path().string();
  // A bare file name such as "out.pdf" has no parent part and lies in the current folder.
  return folder.empty() ? "." : folder;
}

off_t FileSize(const std::string& name) {
  struct stat st {};
  // A missing file also counts as 0 bytes, so Execute handles "no PDF" and "empty PDF" with one
  // test.
  return ::stat(name.c_str(), &st) == 0 ? st.st_size : 0;
}

}  // namespace

// The result is false in every case, which lets callers record the reason and leave in one
// statement.
bool TPostScriptToPDF::Fail(std::string Reason) {
  FLastError = std::move(Reason);
  return false;
}

namespace {

// ---- A job in a process of its own, so that it can be ended at any moment ----
// The runner sends Ghostscript's text back as frames: a kind byte, a 32-bit
// length, the bytes. 'o' standard output, 'm' the bridge's own message, 'e'
// standard error, 'r' the job's result (4 bytes).

// The job runner sits beside the bridge library, in the build tree and installed.
std::string JobRunner() {
  Dl_info info{};
  if (::dladdr(reinterpret_cast<void*>(&CallGS), &info) == 0 || !info.dli_fname) return {};
  return (fs::path(info.dli_fname).parent_path() / "pqgsjob").string();
}

}  // namespace

bool TPostScriptToPDF::RunJobInWorker(const std::string& Library, const std::string& ArgumentFile,
                                      const std::string& JobFolder, int Output) {
  // Ghostscript takes its temporary folder from TMPDIR: the job's own folder.
  const std::string runner = JobRunner();
  platform::TWorker worker = platform::StartProgramWorker(
      runner, {std::to_string(::getpid()), Library, FGhostScriptExe, ArgumentFile},
      {"TMPDIR=" + JobFolder}, Output);
  if (worker.Pid <= 0)
    return Fail("Could not start Ghostscript for " + FPostScriptFileName + ": " + runner +
                " cannot be run");

  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(FTimeLimit);
  // A request to stop is seen within this many milliseconds.
  constexpr int kStopCheck = 100;
  std::string pending;
  std::vector<char> buf(1 << 16);
  bool converted = false;
  for (;;) {
    if (FStopRequested) {
      platform::StopWorker(worker);
      FStopped = true;
      return Fail("The conversion of " + FPostScriptFileName + " was stopped");
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (FTimeLimit > 0 && left.count() <= 0) {
      platform::StopWorker(worker);
      return Fail("Ghostscript did not finish " + FPostScriptFileName + " within " +
                  std::to_string(FTimeLimit) + " seconds");
    }
    const int wait = FTimeLimit > 0
                         ? static_cast<int>(std::min<long long>(left.count(), kStopCheck))
                         : kStopCheck;
    pollfd p{worker.Output, POLLIN, 0};
    const int ready = ::poll(&p, 1, wait);
    if (ready < 0 && errno == EINTR) continue;
    if (ready == 0) continue;
    if (ready < 0) break;
    const ssize_t n = ::read(worker.Output, buf.data(), buf.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    pending.append(buf.data(), static_cast<size_t>(n));
    while (pending.size() >= 5) {
      std::int32_t len = 0;
      std::memcpy(&len, pending.data() + 1, 4);
      if (len < 0 || pending.size() < 5 + static_cast<size_t>(len)) break;
      const std::string data = pending.substr(5, static_cast<size_t>(len));
      switch (pending[0]) {
        case 'o':
          TPostScriptToPDFCallbacks::StdOutProc(this, data.data(), len);
          break;
        case 'm':
          TPostScriptToPDFCallbacks::StdOutProc(this, data.c_str(), 0);
          break;
        case 'e':
          TPostScriptToPDFCallbacks::StdErrProc(this, data.data(), len);
          break;
        case 'r':
          if (len == 4) {
            std::int32_t code = 0;
            std::memcpy(&code, data.data(), 4);
            converted = code != 0;
          }
          break;
      }
      pending.erase(0, 5 + static_cast<size_t>(len));
    }
  }
  return platform::WaitWorker(worker) == 0 && converted;
}

bool TPostScriptToPDF::RunJobWarm(TWarmGhostscript& Warm, const std::string& Library,
                                  const std::vector<std::string>& Switches,
                                  const std::vector<std::string>& Files, int Output) {
  std::vector<std::string> words = {Library, FGhostScriptExe};
  words.insert(words.end(), Switches.begin(), Switches.end());
  words.insert(words.end(), kWarmOutput.begin(), kWarmOutput.end());
  const TWarmGhostscript::TResult r =
      Warm.Run(words, WarmJobCode(Files, static_cast<bool>(OnPageDone)), Output, FTimeLimit,
               FStopRequested, [this](char kind, const std::string& data) {
                 const auto len = static_cast<std::int32_t>(data.size());
                 if (kind == 'o') TPostScriptToPDFCallbacks::StdOutProc(this, data.data(), len);
                 if (kind == 'm') TPostScriptToPDFCallbacks::StdOutProc(this, data.c_str(), 0);
                 if (kind == 'e') TPostScriptToPDFCallbacks::StdErrProc(this, data.data(), len);
               });
  switch (r.End) {
    case TWarmGhostscript::TEnd::Done:
      return true;
    case TWarmGhostscript::TEnd::Failed:
      return false;
    case TWarmGhostscript::TEnd::Stopped:
      FStopped = true;
      return Fail("The conversion of " + FPostScriptFileName + " was stopped");
    case TWarmGhostscript::TEnd::TimedOut:
      return Fail("Ghostscript did not finish " + FPostScriptFileName + " within " +
                  std::to_string(FTimeLimit) + " seconds");
    case TWarmGhostscript::TEnd::Ended:
      break;
  }
  if (r.Signal != 0)
    return Fail(platform::ConversionEndedText(FPostScriptFileName, r.Signal, true));
  return Fail("Ghostscript ended without finishing " + FPostScriptFileName);
}

bool TPostScriptToPDF::JobInWorker() const {
  // Ghostscript takes its temporary folder from TMPDIR, which this process may
  // only change while no other thread can read its environment.
  return FTimeLimit > 0 || FStoppable || !platform::OnlyThread();
}

bool TPostScriptToPDF::RunJob(const std::string& Library, const std::string& ArgumentFile,
                              const std::string& JobFolder, int Output, bool InWorker) {
  if (InWorker) return RunJobInWorker(Library, ArgumentFile, JobFolder, Output);
  TJobTempFolder tmp(JobFolder);
  try {
    const TGSJobCallbacks callbacks{this, &TPostScriptToPDFCallbacks::StdInProc,
                                    &TPostScriptToPDFCallbacks::StdOutProc,
                                    &TPostScriptToPDFCallbacks::StdErrProc};
    return RunGhostscript(Library, FGhostScriptExe, ArgumentFile, callbacks) != 0;
  } catch (...) {
    return false;
  }
}

std::string TPostScriptToPDF::OutputProblem(int Output) const {
  const std::string why =
      FCloseFailed ? "Ghostscript could not finish writing it" : FinishedPdfProblem(Output);
  const int synced = platform::SyncFile(Output);
  if (why.empty() && synced == 0) return {};
  // The file system knows best why a write fails (a full disk, a quota, a size limit).
  int err = FCloseProblem != 0 ? FCloseProblem : platform::WriteProblem(Output);
  if (err == 0) err = synced;
  return err != 0 ? Reason(err) : why;
}

bool TPostScriptToPDF::Execute() {
  FLastError.clear();
  FViewerProblem.clear();
  FNoPage = false;
  FCloseFailed = false;
  FCloseProblem = 0;
  FErrorTail.clear();
  FCallbackFailed = false;
  FPagesDone = 0;
  FStopped = false;
  FStopRequested = false;

  FMadeOwnerPassword.clear();
  TPdfFinishing finishing = FinishingOf(FOptions, FPasswords ? &*FPasswords : nullptr);
  if (const std::string refusal = FinishingRefusal(finishing); !refusal.empty())
    return Fail(refusal);
  if (finishing.Protection) {
    bool made = false;
    try {
      finishing.Protection = ResolvedProtection(*finishing.Protection, made);
    } catch (const std::runtime_error& e) {
      return Fail(e.what());
    }
    if (made) FMadeOwnerPassword = finishing.Protection->OwnerPassword;
  }
  TDescriptor input;
  if (FInputFiles.empty())
    if (std::string why = OpenInput(FPostScriptFileName, input); !why.empty()) return Fail(why);
  const std::string library = FGhostScriptPath + FGhostScriptDll;
  if (!FileExists(library)) return Fail("Could not find Ghostscript's library " + library);

  const std::string target = FPDFFileName;
  const std::string targetFolder = FolderOf(target);
  const std::string tempFolder = platform::TempFolder();
  // Leftovers of runs that died (killed, or crashed inside Ghostscript).
  platform::RemoveOrphans(tempFolder, kJobPrefix);
  platform::RemoveOrphans(targetFolder, kPartPrefix);

  // Jobs of this process run in its warm Ghostscript when it has one (started
  // now when it is not running; without it the job runs alone).
  TWarmGhostscript* warm = WarmGhostscript();
  if (warm && !warm->Running())
    if (std::string why; !warm->Start(why)) warm = nullptr;

  // Everything Ghostscript may touch besides its output lives in a folder of its
  // own (inside the warm runner's, the one it may use).
  const std::string jobParent = warm ? warm->Folder() : tempFolder;
  std::string jobFolder;
  try {
    jobFolder = platform::NewOwnedFolder(jobParent, kJobPrefix);
  } catch (const std::system_error& e) {
    return Fail("Could not create a temporary folder in " + jobParent + ": " +
                Reason(e.code().value()));
  }
  TRemoveOnExit removeJob(jobFolder);
  platform::TSignalCleanupPath signalJob(jobFolder);

  std::string prologue;
  if (FOptimizeFor == TOptimizeFor::ofCustom) {
    prologue = jobFolder + "/options.ps";
    WriteLinesFile(prologue, DistillerParamsLines());
  }
  std::string archive;
  if (finishing.PdfA != TPdfA::paNone) {
    const std::string icc = GhostscriptIccFolder();
    if (icc.empty())
      return Fail("Ghostscript's ICC profiles, which PDF/A needs, are not installed");
    archive = jobFolder + "/archive.ps";
    WriteLinesFile(archive, {PdfAPrologue(FOptions.ColorModel, icc)});
  }
  // The new PDF grows beside the target under a short name, so that one rename
  // puts it in place whatever the length of the target's name.
  // Ghostscript writes it through our descriptor: its name may hold bytes that
  // Ghostscript's argument handling drops, or be replaced meanwhile.
  std::string part;
  TDescriptor partFd;
  try {
    platform::TOwnedFile file = platform::CreateOwnedFile(targetFolder, kPartPrefix);
    part = file.Name;
    partFd.Reset(file.Fd);
  } catch (const std::system_error& e) {
    return Fail("Could not write the PDF-file " + target + ": " + Reason(e.code().value()));
  }
  TRemoveOnExit removePart(part);
  platform::TSignalCleanupPath signalPart(part);

  std::vector<std::string> inputs = FInputFiles;
  if (warm) {
    // A warm Ghostscript reads only inside its own folder: the files go there
    // by a second name (a copy only across file systems).
    for (std::size_t i = 0; i < inputs.size(); ++i) {
      const std::string name = jobFolder + "/in" + std::to_string(i) +
                               std::filesystem::path(inputs[i]).extension().string();
      if (::link(inputs[i].c_str(), name.c_str()) != 0 && !platform::CopyToNewFile(inputs[i], name))
        return Fail("Could not read " + inputs[i] + ": " + Reason(errno));
      inputs[i] = name;
    }
  }
  if (inputs.empty()) {
    inputs.push_back(jobFolder + "/input.ps");
    if (std::string why = CopyInput(input.Get(), FPostScriptFileName, inputs[0]); !why.empty())
      return Fail(why);
    input.Close();
  }

  std::vector<std::string> switches = {"-q", "-dNOPAUSE", "-dBATCH", "-sDEVICE=pdfwrite"};
  switch (FOptimizeFor) {
    case TOptimizeFor::ofCustom:
      WriteSwitches(switches);
      break;
    case TOptimizeFor::ofAllRound:
      switches.emplace_back("-dPDFSETTINGS=/default");
      break;
    case TOptimizeFor::ofScreen:
      switches.emplace_back("-dPDFSETTINGS=/screen");
      break;
    case TOptimizeFor::ofPrinter:
      switches.emplace_back("-dPDFSETTINGS=/printer");
      break;
    case TOptimizeFor::ofPress:
      switches.emplace_back("-dPDFSETTINGS=/prepress");
      break;
  }
  for (std::string& line : PdfASwitches(finishing.PdfA, FOptions.ColorModel))
    switches.push_back(std::move(line));
  std::vector<std::string> files;
  if (!prologue.empty()) files.push_back(prologue);
  if (!archive.empty()) files.push_back(archive);
  files.insert(files.end(), inputs.begin(), inputs.end());

  bool result = false;
  if (warm) {
    FOutputFd = partFd.Get();
    result = RunJobWarm(*warm, library, switches, files, partFd.Get());
    FOutputFd = -1;
  } else {
    const bool inWorker = JobInWorker();
    const std::string output =
        platform::DescriptorPath(inWorker ? platform::kPassedDescriptor : partFd.Get());
    std::vector<std::string> args = switches;
    args.insert(args.begin() + 4, "-sOutputFile=" + Quoted(OutputFileName(output)));
    args.emplace_back("-c save pop");
    if (OnPageDone) args.push_back(Quoted(kPageHook));
    args.emplace_back("-f");
    for (const std::string& f : files) args.push_back(Quoted(f));
    args.emplace_back("-c");
    args.push_back(Quoted(kPageCheck));
    const std::string argFile = jobFolder + "/args";
    WriteLinesFile(argFile, args);

    FOutputFd = partFd.Get();
    result = RunJob(library, argFile, jobFolder, partFd.Get(), inWorker);
    FOutputFd = -1;
  }
  if (FCallbackFailed) result = false;

  platform::RemoveFolder(jobFolder);
  if (FDeletePSFile) RemoveFile(FPostScriptFileName);

  if (!result && FLastError.empty()) {
    // A job that failed for want of room says so, not only in Ghostscript's words.
    if (const int err = platform::WriteProblem(partFd.Get()); err != 0)
      return Fail("Could not write the PDF-file " + target + ": " + Reason(err));
    return Fail("Ghostscript could not convert " + FPostScriptFileName);
  }
  if (!result) return false;
  if (FNoPage) return Fail(FPostScriptFileName + " draws no page");
  if (FileSize(part) == 0 && !FCloseFailed)
    return Fail("Ghostscript wrote no PDF for " + FPostScriptFileName);
  if (const std::string why = OutputProblem(partFd.Get()); !why.empty())
    return Fail("Could not write the PDF-file " + target + ": " + why);
  if (const std::string why = FinishPdf(partFd.Get(), finishing); !why.empty())
    return Fail("Could not make the PDF-file " + target + ": " + why);
  partFd.Close();

  // The old PDF stays under its name until the complete new one takes its place.
  const int err = platform::CommitFile(part, target, FReplaceExistingPDF);
  if (err == EEXIST && !FReplaceExistingPDF)
    return Fail("The PDF-file " + target + " already exists");
  if (err != 0) return Fail("Could not write the PDF-file " + target + ": " + Reason(err));
  removePart.Forget();

  if (FExecuteViewer && FileExists(target)) FViewerProblem = platform::ShellOpen(target);
  return true;
}

}  // namespace pq
