/*
 * Runs one Ghostscript job inside the calling process: it opens the library, looks up six gsapi
 * functions, then creates, initialises, runs and destroys one instance before unloading the
 * library. The callbacks sit in variables shared by the whole process, so they must be installed
 * before a job starts; small adapters pass Ghostscript's input and output requests on to them.
 * Failures in loading the library or creating the instance are told as text through the output
 * callback, while the caller gets just 1 or 0.
 */
#include "bridge/pqbridge.h"

#include <dlfcn.h>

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

// The code gsapi returns when a job executed quit, which is a normal end and counts as success
// below.
constexpr int kGsQuit = -101;

TGSStdInProc gStdIn = nullptr;
TGSStdOutProc gStdOut = nullptr;
TGSStdOutProc gStdErr = nullptr;

void ReportMessage(const char* text) {
  if (gStdOut) gStdOut(text, 0);
}

int GSStdIn(void*, char* buf, int len) { return gStdIn ? gStdIn(buf, len) : 0; }

// A length of 0 tells the caller "zero-terminated message of the bridge", so an
// empty write of Ghostscript (not terminated) is not passed on.
int GSStdOut(void*, const char* str, int len) {
  if (gStdOut && len > 0) gStdOut(str, len);
  // The whole length is claimed as written even when nobody listens, because a smaller count would
  // look like a failed write.
  return len;
}

int GSStdErr(void*, const char* str, int len) {
  if (gStdErr && len > 0) gStdErr(str, len);
  return len;
}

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
bool Bind(void* lib, const char* name, F& fn) {
  fn = reinterpret_cast<F>(::dlsym(lib, name));
  if (fn) return true;
  ::dlclose(lib);
  std::string text = std::string("Could not load API function in GhostScript: ") + name + "!";
  ReportMessage(text.c_str());
  return false;
}

int32_t RunJob(const char* libraryPath, int32_t argc, char** argv) {
  // Never installed: nobody would hear Ghostscript or our messages, so refuse.
  if (!gStdIn && !gStdOut && !gStdErr) return 0;

  // A null path must not reach dlopen, which would answer with a handle to the program itself.
  // RTLD_NOW makes an unresolved symbol fail here and not in mid-job.
  void* lib = libraryPath ? ::dlopen(libraryPath, RTLD_NOW | RTLD_LOCAL) : nullptr;
  if (!lib) {
    ReportMessage("Could not load GhostScript!");
    return 0;
  }
  Api api{};
  // The chain stops at the first missing function, and Bind has then closed the library already,
  // so this return must not close it again.
  if (!Bind(lib, "gsapi_new_instance", api.newInstance) ||
      !Bind(lib, "gsapi_set_stdio", api.setStdio) ||
      !Bind(lib, "gsapi_init_with_args", api.initWithArgs) ||
      !Bind(lib, "gsapi_run_string", api.runString) || !Bind(lib, "gsapi_exit", api.exit) ||
      !Bind(lib, "gsapi_delete_instance", api.deleteInstance))
    return 0;

  void* instance = nullptr;
  if (api.newInstance(&instance, nullptr) < 0) {
    ::dlclose(lib);
    ReportMessage("Error calling API function in GhostScript: gsapi_new_instance!");
    return 0;
  }
  // This comes before the initialisation, which already processes the arguments and can print.
  api.setStdio(instance, GSStdIn, GSStdOut, GSStdErr);
  int code = api.initWithArgs(instance, argc, argv);
  if (code == 0) {
    int exitCode = 0;
    code = api.runString(instance, "systemdict /start get exec\n", 0, &exitCode);
  }
  // gsapi wants exit before the instance is deleted, also after a failed initialisation.
  api.exit(instance);
  api.deleteInstance(instance);
  ::dlclose(lib);
  return (code == 0 || code == kGsQuit) ? 1 : 0;
}

}  // namespace

extern "C" {

void InstallCallBacks(TGSStdInProc stdIn, TGSStdOutProc stdOut, TGSStdOutProc stdErr) {
  gStdIn = stdIn;
  gStdOut = stdOut;
  gStdErr = stdErr;
}

int32_t CallGS(const char* libraryPath, int32_t argc, char** argv) {
  try {
    return RunJob(libraryPath, argc, argv);
  } catch (...) {
    // Nothing may cross the C boundary.
    return 0;
  }
}

}  // extern "C"
