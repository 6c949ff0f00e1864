// SPDX-License-Identifier: AGPL-3.0-or-later
#include "bridge/pqbridge.h"

#include <dlfcn.h>

#include <cstdio>
#include <string>

namespace {

// Ghostscript's documented gsapi entry points (iapi.h).
using GsStdinFn = int (*)(void* caller_handle, char* buf, int len);
using GsStdoutFn = int (*)(void* caller_handle, const char* str, int len);
using GsapiNewInstance = int (*)(void** pinstance, void* caller_handle);
using GsapiSetStdio = int (*)(void* instance, GsStdinFn stdin_fn, GsStdoutFn stdout_fn,
                              GsStdoutFn stderr_fn);
using GsapiInitWithArgs = int (*)(void* instance, int argc, char** argv);
using GsapiRunString = int (*)(void* instance, const char* str, int user_errors, int* pexit_code);
using GsapiExit = int (*)(void* instance);
using GsapiDeleteInstance = void (*)(void* instance);
// Filled in by gsapi_revision, which is told the size of this struct. Field order and types must
// match Ghostscript's own, so revisiondate has to stay although it is not read here.
struct GsRevision {
  const char* product;
  const char* copyright;
  long revision;
  long revisiondate;
};
using GsapiRevision = int (*)(GsRevision* pr, int len);

// Ghostscript's return code after a PostScript quit. It marks an orderly end, so the code below
// counts it as success when a job or an instance ends.
constexpr int kGsQuit = -101;

// What InstallCallBacks stored, for CallGS.
TGSStdInProc gStdIn = nullptr;
TGSStdOutProc gStdOut = nullptr;
TGSStdOutProc gStdErr = nullptr;

// Messages of the bridge go to StdOut, not StdErr, and are dropped when that callback is not set.
void ReportMessage(const TGSJobCallbacks& cb, const char* text) {
  if (cb.StdOut) cb.StdOut(cb.Context, text, 0);
}

// The handle is the address of the callbacks given to gsapi_new_instance, so that struct must stay
// alive and in place as long as the instance.
const TGSJobCallbacks& Of(void* handle) { return *static_cast<const TGSJobCallbacks*>(handle); }

int GSStdIn(void* handle, char* buf, int len) {
  const TGSJobCallbacks& cb = Of(handle);
  // Without an input callback Ghostscript reads 0 bytes, which it takes as the end of input.
  return cb.StdIn ? cb.StdIn(cb.Context, buf, len) : 0;
}

// A length of 0 tells the caller "zero-terminated message of the bridge", so an
// empty write of Ghostscript (not terminated) is not passed on.
int GSStdOut(void* handle, const char* str, int len) {
  const TGSJobCallbacks& cb = Of(handle);
  if (cb.StdOut && len > 0) cb.StdOut(cb.Context, str, len);
  // Reports the full length even when nothing was passed on, so Ghostscript does not see a failed
  // write.
  return len;
}

int GSStdErr(void* handle, const char* str, int len) {
  const TGSJobCallbacks& cb = Of(handle);
  if (cb.StdErr && len > 0) cb.StdErr(cb.Context, str, len);
  return len;
}

// These pointers lead into the loaded library and are valid only until its dlclose.
struct Api {
  GsapiNewInstance newInstance;
  GsapiSetStdio setStdio;
  GsapiInitWithArgs initWithArgs;
  GsapiRunString runString;
  GsapiExit exit;
  GsapiDeleteInstance deleteInstance;
};

// Looks up one function; on failure unloads the library and reports its name.
template <class F>
bool Bind(const TGSJobCallbacks& cb, void* lib, const char* name, F& fn) {
  fn = reinterpret_cast<F>(::dlsym(lib, name));
  if (fn) return true;
  ::dlclose(lib);
  // Still usable after the dlclose, because the name is a literal of ours and not memory of the
  // library.
  std::string text = std::string("Could not load API function in GhostScript: ") + name + "!";
  ReportMessage(cb, text.c_str());
  return false;
}

// When this returns false the library is either not open or already closed by Bind, so callers
// must not close it again. The && chain stops at the first missing function, which keeps that to a
// single dlclose.
bool Load(const char* libraryPath, const TGSJobCallbacks& cb, void*& lib, Api& api) {
  // A null path is caught here because dlopen(nullptr) would succeed with a handle to the running
  // program itself.
  lib = libraryPath ? ::dlopen(libraryPath, RTLD_NOW | RTLD_LOCAL) : nullptr;
  if (!lib) {
    ReportMessage(cb, "Could not load GhostScript!");
    return false;
  }
  return Bind(cb, lib, "gsapi_new_instance", api.newInstance) &&
         Bind(cb, lib, "gsapi_set_stdio", api.setStdio) &&
         Bind(cb, lib, "gsapi_init_with_args", api.initWithArgs) &&
         Bind(cb, lib, "gsapi_run_string", api.runString) &&
         Bind(cb, lib, "gsapi_exit", api.exit) &&
         Bind(cb, lib, "gsapi_delete_instance", api.deleteInstance);
}

// Loads the library, runs one job and unloads it again. Returns 1 for success, which includes a
// quit, and 0 otherwise.
int32_t RunJob(const char* libraryPath, int32_t argc, char** argv, const TGSJobCallbacks& cb) {
  // Nobody would hear Ghostscript or our messages, so refuse.
  if (!cb.StdIn && !cb.StdOut && !cb.StdErr) return 0;

  void* lib = nullptr;
  Api api{};
  if (!Load(libraryPath, cb, lib, api)) return 0;

  void* instance = nullptr;
  // The callbacks travel as Ghostscript's caller handle, back to every stdio call.
  if (api.newInstance(&instance, const_cast<TGSJobCallbacks*>(&cb)) < 0) {
    ::dlclose(lib);
    ReportMessage(cb, "Error calling API function in GhostScript: gsapi_new_instance!");
    return 0;
  }
  // Set before the arguments are processed, so that output during initialisation already reaches
  // the callbacks.
  api.setStdio(instance, GSStdIn, GSStdOut, GSStdErr);
  int code = api.initWithArgs(instance, argc, argv);
  // The start procedure runs only after an initialisation that returned exactly 0. If the
  // arguments already made Ghostscript quit, code stays at -101 and the job still counts as done.
  if (code == 0) {
    int exitCode = 0;
    code = api.runString(instance, "systemdict /start get exec\n", 0, &exitCode);
  }
  // The order matters: exit, then delete, then unload, since the first two functions live in the
  // library that dlclose may remove.
  api.exit(instance);
  api.deleteInstance(instance);
  ::dlclose(lib);
  return (code == 0 || code == kGsQuit) ? 1 : 0;
}

}  // namespace

// A Ghostscript kept running between GSInstanceStart and GSInstanceEnd. It owns the library handle
// and the instance but only borrows Callbacks, which the caller must keep alive until the end.
// Once Quit is set, no more code is run.
struct TGSInstance {
  void* Lib = nullptr;
  Api Fns{};
  void* Instance = nullptr;
  bool Quit = false;
  const TGSJobCallbacks* Callbacks = nullptr;
};

namespace {

// What Ghostscript says at the end of a run that an error ended, which only its
// own start of a command line's files prints.
void SayUnrecoverable(const TGSInstance& gs, int exitCode) {
  // Looked up here and not in Load, so a library without this function still works and merely
  // loses this message.
  const auto revision = reinterpret_cast<GsapiRevision>(::dlsym(gs.Lib, "gsapi_revision"));
  GsRevision r{};
  if (!gs.Callbacks->StdErr || !revision || revision(&r, sizeof r) != 0 || !r.product) return;
  char text[256];
  // Splits the number into its version parts: 10051 gives 10, then 51 / 10 = 5 printed as 05, then
  // 1, so 10.05.1.
  const int n = std::snprintf(text, sizeof text,
                              "%s %ld.%02ld.%ld: Unrecoverable error, exit code %d\n", r.product,
                              r.revision / 1000, r.revision % 1000 / 10, r.revision % 10, exitCode);
  // snprintf returns the length it needed, so a result of 256 or more means a cut text, which is
  // not sent.
  if (n > 0 && static_cast<size_t>(n) < sizeof text)
    gs.Callbacks->StdErr(gs.Callbacks->Context, text, n);
}

}  // namespace

extern "C" {

// Returns an instance that the caller must hand to GSInstanceEnd, or null on failure.
TGSInstance* GSInstanceStart(const char* libraryPath, int32_t argc, char** argv,
                             const TGSJobCallbacks* callbacks) {
  try {
    if (!callbacks) return nullptr;
    auto* gs = new TGSInstance;
    gs->Callbacks = callbacks;
    // Load has already closed the library or never opened it, so only the struct is left to free.
    if (!Load(libraryPath, *callbacks, gs->Lib, gs->Fns)) {
      delete gs;
      return nullptr;
    }
    if (gs->Fns.newInstance(&gs->Instance, const_cast<TGSJobCallbacks*>(callbacks)) < 0) {
      ::dlclose(gs->Lib);
      ReportMessage(*callbacks, "Error calling API function in GhostScript: gsapi_new_instance!");
      delete gs;
      return nullptr;
    }
    gs->Fns.setStdio(gs->Instance, GSStdIn, GSStdOut, GSStdErr);
    // A quit during initialisation fails here too, unlike in RunJob, because no interpreter would
    // be left for later runs. The instance exists by now, so the full teardown is needed.
    if (gs->Fns.initWithArgs(gs->Instance, argc, argv) != 0) {
      GSInstanceEnd(gs);
      return nullptr;
    }
    return gs;
  } catch (...) {
    return nullptr;
  }
}

// Returns 1 when the code ran through, -1 when it quit with exit code 0, and 0 for an error. A
// quit with exit code 1 sets Quit, reports the unrecoverable error and returns 0; later calls then
// return 0 at once.
int32_t GSInstanceRun(TGSInstance* gs, const char* code) {
  if (!gs || gs->Quit || !code) return 0;
  int exitCode = 0;
  const int rc = gs->Fns.runString(gs->Instance, code, 0, &exitCode);
  if (rc == kGsQuit) gs->Quit = true;
  if (rc == 0) return 1;
  if (rc == kGsQuit && exitCode == 0) return -1;
  // A file that fails quits with a code of its own (as on the command line).
  if (exitCode != 0) SayUnrecoverable(*gs, exitCode);
  return 0;
}

// Frees the struct as well, so the pointer must not be used afterwards. A null instance is
// accepted and gives 0.
int32_t GSInstanceEnd(TGSInstance* gs) {
  if (!gs) return 0;
  const int rc = gs->Fns.exit(gs->Instance);
  gs->Fns.deleteInstance(gs->Instance);
  ::dlclose(gs->Lib);
  delete gs;
  return rc == 0 || rc == kGsQuit ? 1 : 0;
}

// The three are process-wide and replaced together; a null clears its slot for later CallGS calls.
void InstallCallBacks(TGSStdInProc stdIn, TGSStdOutProc stdOut, TGSStdOutProc stdErr) {
  gStdIn = stdIn;
  gStdOut = stdOut;
  gStdErr = stdErr;
}

int32_t CallGSWithCallbacks(const char* libraryPath, int32_t argc, char** argv,
                            const TGSJobCallbacks* callbacks) {
  try {
    return callbacks ? RunJob(libraryPath, argc, argv, *callbacks) : 0;
  } catch (...) {
    // Nothing may cross the C boundary.
    return 0;
  }
}

int32_t CallGS(const char* libraryPath, int32_t argc, char** argv) {
  // The installed callbacks, reached through the same path as a job's own.
  TGSJobCallbacks cb{};
  // A slot with nothing installed stays null, so RunJob refuses the job when none of the three is
  // set. The lambdas capture nothing, which lets them convert to plain C function pointers; they
  // read the globals at each call.
  if (gStdIn) cb.StdIn = [](void*, char* buffer, int32_t len) { return gStdIn(buffer, len); };
  if (gStdOut) cb.StdOut = [](void*, const char* text, int32_t len) { gStdOut(text, len); };
  if (gStdErr) cb.StdErr = [](void*, const char* text, int32_t len) { gStdErr(text, len); };
  // The local struct may serve as the handle because the job has ended before this call returns.
  return CallGSWithCallbacks(libraryPath, argc, argv, &cb);
}

}  // extern "C"
