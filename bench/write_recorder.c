/* Preloaded into the program by bulk_load.py --baseline: passes every write
 * through and records the size of each write to standard output, so that the
 * replayer can issue the same writes. The sizes are kept in memory and saved
 * to $WRITE_SIZES at exit. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/uio.h>
#include <unistd.h>

static size_t *sizes;
static size_t count, capacity;

static void record(ssize_t size) {
  if (size <= 0) return;
  if (count == capacity) {
    capacity = capacity ? 2 * capacity : 1 << 16;
    sizes = realloc(sizes, capacity * sizeof *sizes);
    if (!sizes) abort();
  }
  sizes[count++] = (size_t)size;
}

static void save(void) {
  const char *path = getenv("WRITE_SIZES");
  FILE *out = path ? fopen(path, "wb") : NULL;
  if (!out) return;
  fwrite(sizes, sizeof *sizes, count, out);
  fclose(out);
}

__attribute__((constructor)) static void start(void) { atexit(save); }

ssize_t write(int fd, const void *buf, size_t n) {
  static ssize_t (*real)(int, const void *, size_t);
  if (!real) real = (ssize_t (*)(int, const void *, size_t))dlsym(RTLD_NEXT, "write");
  ssize_t done = real(fd, buf, n);
  if (fd == 1) record(done);
  return done;
}

ssize_t writev(int fd, const struct iovec *iov, int n) {
  static ssize_t (*real)(int, const struct iovec *, int);
  if (!real) real = (ssize_t (*)(int, const struct iovec *, int))dlsym(RTLD_NEXT, "writev");
  ssize_t done = real(fd, iov, n);
  if (fd == 1) record(done);
  return done;
}
