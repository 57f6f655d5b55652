/*
 * Prints a single line to standard error naming the program folder that cannot be written and what
 * the user can do, then flushes it.
 */
#include "client/program_folder_notice.h"

#include <cstdio>

#include "platform/kernel/program_folder.h"

void TellProgramFolderNotWritable() {
  std::fprintf(stderr,
               "wuzo: the program folder %s cannot be written, so wuzo cannot start there; "
               "start it as the user who owns that folder, or give this user the right to "
               "write in it\n",
               platform::ProgramFolder().c_str());
  std::fflush(stderr);
}
