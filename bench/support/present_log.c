/* LD_PRELOAD shim for the benches and the tests that watch a game's frames:
 * appends the CLOCK_MONOTONIC time in nanoseconds of every presented frame to
 * the file named by VUD_PRESENT_LOG, "same <ns>" for every frame that
 * left the window as it was and presented nothing (the game calls
 * vud_unchanged_frame, defined here, for those), "sleep <ns>" when the
 * game goes to sleep until input comes, running no frame meanwhile
 * (vud_frames_sleep), and "wake <ns>" when it goes on (vud_frames_wake).
 * "load <ns>" and "loaded <ns>" enclose the frames the game runs while a
 * picture loads beside them (vud_load_frames), which take no input in.
 * A frame presented in parts, not through SDL_GL_SwapWindow, the game tells
 * vud_frame_presented: its line is a whole one's.
 * Each line goes out with one write(), so a killed game leaves whole lines.
 *
 * With VUD_PRESENT_LOG_HOLD_MS set, the "same" lines are held back and go
 * out together, at the next present or at the first frame after that many
 * ms: a still screen's CPU time is then the game's, not a write a frame of
 * the log's (a killed game loses the lines held at its end).
 *
 * The first line is "start <ns>": the launcher's own CLOCK_MONOTONIC time
 * taken just before it spawned the game, passed in VUD_PRESENT_START, so
 * exec, loading the shared libraries and static construction all count.
 * Without it the process start time from /proc/self/stat is used; that is
 * only as fine as a clock tick (10 ms on most systems). */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

void SDL_GL_SwapWindow(void* window);
void vud_unchanged_frame(void);
void vud_load_frames(int begin);
void vud_frames_sleep(void);
void vud_frames_wake(void);
void vud_frame_presented(void);

static int log_fd = -1;
static void (*real_swap)(void*);
static long long hold_ns = 0; /* 0: every line at once */
static char held[8192];       /* "same" lines not written yet */
static size_t held_size = 0;
static long long held_since = 0; /* the first held line's time */

static long long now_ns(clockid_t clock) {
  struct timespec ts;
  clock_gettime(clock, &ts);
  return (long long)ts.tv_sec * 1000000000LL + ts.tv_nsec;
}

static void flush_held(void) {
  if (log_fd >= 0 && held_size > 0) {
    ssize_t r = write(log_fd, held, held_size);
    (void)r;
  }
  held_size = 0;
}

static void put_line(const char* prefix, long long ns) {
  char line[64];
  int n = snprintf(line, sizeof line, "%s%lld\n", prefix, ns);
  if (log_fd >= 0 && n > 0 && n < (int)sizeof line) {
    ssize_t r = write(log_fd, line, (size_t)n);
    (void)r;
  }
}

/* The process start on the CLOCK_MONOTONIC scale, from field 22 of
 * /proc/self/stat (clock ticks since boot, which CLOCK_BOOTTIME counts). */
static long long proc_start_ns(void) {
  char buf[1024];
  int fd = open("/proc/self/stat", O_RDONLY);
  if (fd < 0) return -1;
  ssize_t n = read(fd, buf, sizeof buf - 1);
  close(fd);
  if (n <= 0) return -1;
  buf[n] = '\0';
  /* The command name may hold spaces and brackets: count from the last ')'. */
  char* p = strrchr(buf, ')');
  if (!p) return -1;
  int field = 2;
  while (*p && field < 22) {
    if (*p++ == ' ') ++field;
  }
  if (field != 22) return -1;
  long long ticks = strtoll(p, NULL, 10);
  long hz = sysconf(_SC_CLK_TCK);
  if (hz <= 0) return -1;
  long long since_boot = now_ns(CLOCK_BOOTTIME) - ticks * (1000000000LL / hz);
  return now_ns(CLOCK_MONOTONIC) - since_boot;
}

__attribute__((constructor)) static void present_log_open(void) {
  const char* path = getenv("VUD_PRESENT_LOG");
  if (!path || !*path) return;
  log_fd = open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  const char* hold = getenv("VUD_PRESENT_LOG_HOLD_MS");
  if (hold && *hold) hold_ns = strtoll(hold, NULL, 10) * 1000000LL;
  const char* given = getenv("VUD_PRESENT_START");
  long long start = given && *given ? strtoll(given, NULL, 10) : proc_start_ns();
  put_line("start ", start);
}

void SDL_GL_SwapWindow(void* window) {
  if (!real_swap) real_swap = (void (*)(void*))dlsym(RTLD_NEXT, "SDL_GL_SwapWindow");
  if (real_swap) real_swap(window);
  vud_frame_presented();
}

void vud_frame_presented(void) {
  flush_held();
  put_line("", now_ns(CLOCK_MONOTONIC));
}

void vud_unchanged_frame(void) {
  const long long ns = now_ns(CLOCK_MONOTONIC);
  if (hold_ns <= 0) {
    put_line("same ", ns);
    return;
  }
  if (held_size == 0) held_since = ns;
  char line[64];
  int n = snprintf(line, sizeof line, "same %lld\n", ns);
  if (n <= 0 || n >= (int)sizeof line) return;
  if (held_size + (size_t)n > sizeof held) {
    flush_held();
    held_since = ns;
  }
  memcpy(held + held_size, line, (size_t)n);
  held_size += (size_t)n;
  if (ns - held_since >= hold_ns) flush_held();
}

void vud_load_frames(int begin) {
  flush_held();
  put_line(begin ? "load " : "loaded ", now_ns(CLOCK_MONOTONIC));
}

void vud_frames_sleep(void) {
  flush_held();
  put_line("sleep ", now_ns(CLOCK_MONOTONIC));
}

void vud_frames_wake(void) { put_line("wake ", now_ns(CLOCK_MONOTONIC)); }

__attribute__((destructor)) static void present_log_close(void) { flush_held(); }
