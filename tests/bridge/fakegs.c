// SPDX-License-Identifier: AGPL-3.0-or-later
/* A small stand-in for Ghostscript's library with the six gsapi functions.
   Built several times: OMIT_<function> leaves one out, NEW_INSTANCE_FAILS makes
   gsapi_new_instance fail. Each argument after the program name is an order:
     out=TEXT   write TEXT to standard output     err=TEXT  write TEXT to standard error
     in=N       ask for N bytes of input and echo "got[<count>]:<bytes>" to standard output
     empty      write 0 bytes to standard output and error
     code=N     gsapi_init_with_args returns N    run=N     gsapi_run_string returns N
     @FILE      copy FILE to $FAKEGS_ARGCOPY; a line -sOutputFile="NAME" in it makes
                the job write a small PDF there, unless the order nooutput is given
   Every call is appended to the file named by $FAKEGS_LOG. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

typedef int (*in_fn)(void*, char*, int);
typedef int (*out_fn)(void*, const char*, int);

static void* g_handle; /* handed back to every callback, as Ghostscript does */
static in_fn g_in;
static out_fn g_out;
static out_fn g_err;
static int g_run_code;
static int g_instance;

static void log_call(const char* text) {
  const char* path = getenv("FAKEGS_LOG");
  if (!path) return;
  FILE* f = fopen(path, "a");
  if (!f) return;
  fprintf(f, "%s\n", text);
  fclose(f);
}

#ifndef OMIT_gsapi_new_instance
int gsapi_new_instance(void** pinstance, void* caller_handle) {
  log_call(caller_handle ? "new_instance handle" : "new_instance");
  g_handle = caller_handle;
#ifdef NEW_INSTANCE_FAILS
  (void)pinstance;
  return -100;
#else
  *pinstance = &g_instance;
  return 0;
#endif
}
#endif

#ifndef OMIT_gsapi_set_stdio
int gsapi_set_stdio(void* instance, in_fn in, out_fn out, out_fn err) {
  (void)instance;
  log_call("set_stdio");
  g_in = in;
  g_out = out;
  g_err = err;
  return 0;
}
#endif

static int g_code;
static int g_nooutput;
static char g_outfile[4096];

/* The name of a line -sOutputFile="NAME" (\" for a quote, %% for a percent sign). */
static void find_output(const char* args) {
  FILE* in = fopen(args, "rb");
  if (!in) return;
  char line[4096];
  while (fgets(line, sizeof line, in)) {
    const char* head = "-sOutputFile=\"";
    if (strncmp(line, head, strlen(head)) != 0) continue;
    size_t n = 0;
    for (const char* p = line + strlen(head); *p && *p != '\r' && n + 1 < sizeof g_outfile; ++p) {
      if (*p == '\\' && p[1] == '"')
        ++p;
      else if (*p == '"')
        break;
      else if (*p == '%' && p[1] == '%')
        ++p;
      g_outfile[n++] = *p;
    }
    g_outfile[n] = '\0';
  }
  fclose(in);
}

static void copy_file(const char* from, const char* to) {
  FILE* in = fopen(from, "rb");
  if (!in) return;
  FILE* out = fopen(to, "wb");
  if (out) {
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, in)) > 0) fwrite(buf, 1, n, out);
    fclose(out);
  }
  fclose(in);
}

__attribute__((unused)) static void run_order(const char* a) {
  if (strncmp(a, "out=", 4) == 0 && g_out) {
    g_out(g_handle, a + 4, (int)strlen(a + 4));
  } else if (strncmp(a, "err=", 4) == 0 && g_err) {
    g_err(g_handle, a + 4, (int)strlen(a + 4));
  } else if (strncmp(a, "in=", 3) == 0 && g_in && g_out) {
    int want = atoi(a + 3);
    char buf[256];
    if (want > (int)sizeof buf) want = (int)sizeof buf;
    int got = g_in(g_handle, buf, want);
    char echo[300];
    int n = snprintf(echo, sizeof echo, "got[%d]:", got);
    if (got > 0 && got <= want) {
      memcpy(echo + n, buf, (size_t)got);
      n += got;
    }
    g_out(g_handle, echo, n);
  } else if (strcmp(a, "empty") == 0 && g_out && g_err) {
    /* Empty writes from an unterminated buffer. */
    char* buf = malloc(1);
    buf[0] = 'x';
    g_out(g_handle, buf, 0);
    g_err(g_handle, buf, 0);
    free(buf);
  } else if (strncmp(a, "code=", 5) == 0) {
    g_code = atoi(a + 5);
  } else if (strncmp(a, "run=", 4) == 0) {
    g_run_code = atoi(a + 4);
  } else if (strcmp(a, "nooutput") == 0) {
    g_nooutput = 1;
  } else if (a[0] == '@') {
    find_output(a + 1);
    /* Keeps the argument file, which its writer deletes after the job. */
    if (getenv("FAKEGS_ARGCOPY")) copy_file(a + 1, getenv("FAKEGS_ARGCOPY"));
  }
}

#ifndef OMIT_gsapi_init_with_args
/* Orders come from the arguments, then from $FAKEGS_ORDERS (one per line). */
int gsapi_init_with_args(void* instance, int argc, char** argv) {
  (void)instance;
  char line[512];
  snprintf(line, sizeof line, "init argc=%d", argc);
  log_call(line);
  g_code = 0;
  g_run_code = 0;
  g_nooutput = 0;
  g_outfile[0] = '\0';
  for (int i = 1; i < argc; ++i) run_order(argv[i]);
  const char* env = getenv("FAKEGS_ORDERS");
  if (env) {
    char* copy = strdup(env);
    char* save = NULL;
    for (char* tok = strtok_r(copy, "\n", &save); tok; tok = strtok_r(NULL, "\n", &save))
      run_order(tok);
    free(copy);
  }
  if (g_outfile[0] && !g_nooutput) {
    FILE* out = fopen(g_outfile, "wb");
    if (out) {
      /* A complete one-page PDF: the converter checks its trailer and may
         linearize it. */
      fputs(
          "%PDF-1.4 stand-in\n1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n"
          "2 0 obj\n<< /Type /Pages /Kids [3 0 R] /Count 1 >>\nendobj\n"
          "3 0 obj\n<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>\nendobj\n"
          "xref\n0 4\n0000000000 65535 f \n0000000018 00000 n \n0000000067 00000 n \n"
          "0000000124 00000 n \ntrailer\n<< /Size 4 /Root 1 0 R >>\nstartxref\n195\n%%EOF\n",
          out);
      fclose(out);
    }
  }
  return g_code;
}
#endif

#ifndef OMIT_gsapi_run_string
int gsapi_run_string(void* instance, const char* str, int user_errors, int* pexit_code) {
  (void)instance;
  char line[512];
  snprintf(line, sizeof line, "run_string %d %s", user_errors, str);
  size_t len = strlen(line);
  if (len > 0 && line[len - 1] == '\n') line[len - 1] = '\0';
  log_call(line);
  *pexit_code = 0;
  return g_run_code;
}
#endif

#ifndef OMIT_gsapi_exit
int gsapi_exit(void* instance) {
  log_call(instance == &g_instance ? "exit" : "exit wrong-instance");
  return 0;
}
#endif

#ifndef OMIT_gsapi_delete_instance
void gsapi_delete_instance(void* instance) {
  log_call(instance == &g_instance ? "delete_instance" : "delete_instance wrong-instance");
}
#endif
