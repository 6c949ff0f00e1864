// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once
/* libpqbridge: runs one Ghostscript job through gsapi with caller callbacks.
   Plain C exports, found by these names. Never throws. */
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Input request: fill at most len bytes of buffer, return the count (0 = end of input). */
typedef int32_t (*TGSStdInProc)(char* buffer, int32_t len);
/* Output: Ghostscript's text is exactly len bytes, not zero-terminated; the bridge's
   own messages are zero-terminated and come with len 0. */
typedef void (*TGSStdOutProc)(const char* text, int32_t len);

/* Stores the three callbacks for the following jobs, replacing earlier ones. */
__attribute__((visibility("default"))) void InstallCallBacks(TGSStdInProc stdIn,
                                                             TGSStdOutProc stdOut,
                                                             TGSStdOutProc stdErr);

/* Loads Ghostscript's library from libraryPath, runs one job with argc/argv
   (handed to gsapi_init_with_args) and unloads the library.
   Returns 1 for success, 0 for failure (also when no callbacks were installed). */
__attribute__((visibility("default"))) int32_t CallGS(const char* libraryPath, int32_t argc,
                                                      char** argv);

/* The same job with callbacks of its own: each gets Context first. Ghostscript
   carries the set as its caller handle, so that jobs keep no state of the
   process's. A missing function is as if nothing were listening there. */
typedef struct TGSJobCallbacks {
  void* Context;
  int32_t (*StdIn)(void* context, char* buffer, int32_t len);
  void (*StdOut)(void* context, const char* text, int32_t len);
  void (*StdErr)(void* context, const char* text, int32_t len);
} TGSJobCallbacks;

__attribute__((visibility("default"))) int32_t CallGSWithCallbacks(
    const char* libraryPath, int32_t argc, char** argv, const TGSJobCallbacks* callbacks);

/* A Ghostscript instance kept between jobs (the job runner's warm engine).
   GSInstanceStart loads the library and starts an instance with argc/argv; null
   on failure (the reason went to the callbacks, which must outlive the instance). */
typedef struct TGSInstance TGSInstance;
__attribute__((visibility("default"))) TGSInstance* GSInstanceStart(
    const char* libraryPath, int32_t argc, char** argv, const TGSJobCallbacks* callbacks);
/* Runs PostScript code in it: 1 when it ran to its end, 0 after an error (also
   one that quit with a code), -1 when it quit without one (then only
   GSInstanceEnd is left). */
__attribute__((visibility("default"))) int32_t GSInstanceRun(TGSInstance* instance,
                                                             const char* code);
/* Ends the instance (its device closes its output) and unloads the library;
   1 when Ghostscript ended without an error. */
__attribute__((visibility("default"))) int32_t GSInstanceEnd(TGSInstance* instance);

#ifdef __cplusplus
}
#endif
