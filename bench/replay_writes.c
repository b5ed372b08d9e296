/* replay_writes OUTPUT SIZES: writes the bytes of OUTPUT to standard output,
 * one write() per recorded size, and nothing else: the least any program must
 * do to produce that output with those flushes. */
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

static char *slurp(const char *path, size_t *length) {
  int fd = open(path, O_RDONLY);
  struct stat st;
  if (fd < 0 || fstat(fd, &st) != 0) exit(1);
  char *data = malloc(st.st_size ? st.st_size : 1);
  size_t got = 0;
  while (got < (size_t)st.st_size) {
    ssize_t n = read(fd, data + got, st.st_size - got);
    if (n <= 0) exit(1);
    got += n;
  }
  close(fd);
  *length = got;
  return data;
}

int main(int argc, char **argv) {
  if (argc != 3) return 2;
  size_t outputLength, sizesLength;
  char *output = slurp(argv[1], &outputLength);
  size_t *sizes = (size_t *)slurp(argv[2], &sizesLength);
  size_t at = 0;
  for (size_t i = 0; i < sizesLength / sizeof *sizes && at < outputLength; ++i) {
    if (write(1, output + at, sizes[i]) < 0) return 1;
    at += sizes[i];
  }
  return 0;
}
