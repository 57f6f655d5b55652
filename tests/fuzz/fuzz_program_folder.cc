/*
 * Creates the fuzz program folder once per process: a unique temporary folder, its removal
 * registered for exit, fresh databases installed in it and its path exported.
 */
#include "fuzz_program_folder.h"

#include <stdio.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "tools/database_install.h"

namespace fuzz {
namespace {

std::string& Folder() {
  // Never destroyed, so RemoveFolder can still read it at exit.
  static std::string* folder = new std::string;
  return *folder;
}

void RemoveFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(Folder(), ignored);
}

}  // namespace

void UseProgramFolder() {
  if (!Folder().empty()) return;
  char name[] = "/tmp/wuzo_fuzz_XXXXXX";
  if (!mkdtemp(name)) {
    perror("mkdtemp");
    exit(1);
  }
  Folder() = name;
  // Registered before the install, so the exit after a failed install still removes the folder.
  atexit(RemoveFolder);
  if (!tools::InstallDatabases(Folder(), nullptr)) {
    fprintf(stderr, "no databases installed in %s\n", name);
    exit(1);
  }
  setenv("WUZO_PROGRAM_DIR", name, 1);
}

}  // namespace fuzz
