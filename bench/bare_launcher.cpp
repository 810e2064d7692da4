// The yardstick of the launcher's start: a program that does nothing but
// start the program it is given (with the title's launch token) and wait
// for it, as any launcher of its own must at least do.
#include <sys/wait.h>
#include <unistd.h>

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  char token[] = "/KV_TITLE";
  char* const child[] = {argv[1], token, nullptr};
  const pid_t pid = ::vfork();
  if (pid == 0) {
    ::execv(argv[1], child);
    ::_exit(127);
  }
  int status = 0;
  if (pid < 0 || ::waitpid(pid, &status, 0) != pid) return 1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}
