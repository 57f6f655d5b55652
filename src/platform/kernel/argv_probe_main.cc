// A program for the process tests: writes the arguments it received, each
// followed by a NUL byte, to "argv_probe.<pid>.out" beside itself, and exits
// with their count. With the one argument "pause" it waits to be killed.
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

int main(int argc, char** argv) {
  if (argc == 2 && strcmp(argv[1], "pause") == 0) {
    for (;;) pause();
  }
  std::string path = argv[0];
  size_t slash = path.rfind('/');
  path = (slash == std::string::npos ? std::string(".") : path.substr(0, slash)) +
         "/argv_probe." + std::to_string(getpid()) + ".out";
  FILE* out = fopen(path.c_str(), "wb");
  if (!out) return 100;
  for (int i = 1; i < argc; ++i) fwrite(argv[i], 1, strlen(argv[i]) + 1, out);
  fclose(out);
  return argc - 1;
}
