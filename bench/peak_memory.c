/* peak_memory PROGRAM [ARG...]: runs PROGRAM with this process's standard
 * streams and prints its peak resident memory in bytes to standard error.
 * A program's peak counts the memory of the process it was forked from, so
 * the benchmark starts programs from this small one rather than from
 * Python, whose own memory would otherwise be most of a small run's peak. */
#include <stdio.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

int main(int argc, char **argv) {
  if (argc < 2) return 2;
  pid_t child = fork();
  if (child < 0) return 2;
  if (child == 0) {
    execv(argv[1], argv + 1);
    _exit(127);
  }
  int status = 0;
  struct rusage usage;
  if (wait4(child, &status, 0, &usage) != child) return 2;
  fprintf(stderr, "%ld\n", usage.ru_maxrss * 1024L);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
