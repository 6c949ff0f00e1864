#pragma once
/* libpqbridge: runs one Ghostscript job through gsapi with caller callbacks.
   Plain C exports, found by these names. */
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef int32_t (*TGSStdInProc)(char* buffer, int32_t len);
typedef void (*TGSStdOutProc)(const char* text, int32_t len);

__attribute__((visibility("default")))
void InstallCallBacks(TGSStdInProc stdIn, TGSStdOutProc stdOut, TGSStdOutProc stdErr);

/* Returns 1 for success, 0 for failure. */
__attribute__((visibility("default")))
int32_t CallGS(const char* libraryPath, int32_t argc, char** argv);

#ifdef __cplusplus
}
#endif
