// Creates the database files the program expects in a program folder.
//
// The program creates no tables: profile.db, contact.db and wuzo.db must
// already hold them. These functions build the missing files from the
// project's schemas (resources/schema/*.sql, built into the library). A file
// that exists is never opened or changed, whatever it holds. A new file
// appears complete or not at all: it is built under a temporary name and
// linked into place only when its schema ran.
#ifndef WUZO_TOOLS_DATABASE_INSTALL_H_
#define WUZO_TOOLS_DATABASE_INSTALL_H_

#include <string>
#include <vector>

namespace tools {

// One database file of the program.
struct DatabaseSchema {
  const char* file_name;       // e.g. "contact.db"
  const char* expected_table;  // the table the program checks for on opening
  const char* sql;             // the schema script
};

// profile.db, contact.db and wuzo.db, in that order.
const std::vector<DatabaseSchema>& ProgramDatabases();

// Creates every database of ProgramDatabases() missing in the existing folder
// `folder`. Appends the file names it created to `created` (may be null).
// Returns false when the folder is missing or a file could not be created.
bool InstallDatabases(const std::string& folder, std::vector<std::string>* created);

}  // namespace tools

#endif  // WUZO_TOOLS_DATABASE_INSTALL_H_
