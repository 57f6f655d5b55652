/*
 * Creates the missing database files of a program folder from their built-in schema scripts.
 * InstallDatabases walks ProgramDatabases in order and skips any name already present. It hands
 * each remaining file to CreateDatabase, which builds it under a unique temporary name and
 * hard-links it into place only after its script ran. A failure for one file does not stop the
 * others; it only makes the final result false.
 */
#include "tools/database_install.h"

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include "app/sql/connection.h"
#include "platform/storage/file_name_mapping.h"

namespace tools {

extern const char kProfileSchema[];
extern const char kContactSchema[];
extern const char kMainSchema[];

namespace {

// lstat, not stat: a symbolic link under the name counts as present even when it points nowhere,
// so it is never replaced.
bool Exists(const std::string& path) {
  struct stat info;
  return lstat(path.c_str(), &info) == 0;
}

enum class Outcome { kCreated, kAlreadyThere, kFailed };

// Builds `schema` into a new file beside `path`, then links it in under that
// name. An existing `path` is left alone.
Outcome CreateDatabase(const std::string& path, const DatabaseSchema& schema) {
  // mkstemp replaces the six X's in place and creates the file empty, so no other process can
  // claim that name.
  std::string temporary = path + ".XXXXXX";
  int fd = mkstemp(&temporary[0]);
  if (fd < 0) {
    fprintf(stderr, "cannot create a file beside %s\n", path.c_str());
    return Outcome::kFailed;
  }
  close(fd);
  bool built = false;
  {
    // The connection lives only in this block, so it is gone before the file is linked and its
    // temporary name removed; the && chain stops at the first step that fails.
    sql::Connection db;
    built = db.Open(FilePath(platform::PlatformPath(temporary))) && db.Execute("BEGIN") && db.Execute(schema.sql) &&
            db.Execute("COMMIT");
  }
  Outcome outcome = Outcome::kFailed;
  if (!built) {
    fprintf(stderr, "the schema of %s did not run\n", schema.file_name);
  } else if (link(temporary.c_str(), path.c_str()) == 0) {
    outcome = Outcome::kCreated;
  } else if (errno == EEXIST) {
    // link() never replaces: a file that appeared meanwhile stays as it is.
    outcome = Outcome::kAlreadyThere;
  }
  // Runs on every outcome: after a successful link the data stays reachable under `path`, and
  // after a failure the temporary file disappears.
  unlink(temporary.c_str());
  return outcome;
}

}  // namespace

const std::vector<DatabaseSchema>& ProgramDatabases() {
  static const std::vector<DatabaseSchema> databases = {
      {"profile.db", "profile", kProfileSchema},
      {"contact.db", "contact", kContactSchema},
      {"wuzo.db", "tweet", kMainSchema},
  };
  return databases;
}

bool InstallDatabases(const std::string& folder, std::vector<std::string>* created) {
  struct stat info;
  if (stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
    fprintf(stderr, "no program folder %s\n", folder.c_str());
    return false;
  }
  bool ok = true;
  for (const DatabaseSchema& schema : ProgramDatabases()) {
    std::string path = folder + "/" + schema.file_name;
    if (Exists(path))
      continue;
    Outcome outcome = CreateDatabase(path, schema);
    if (outcome == Outcome::kFailed)
      ok = false;
    else if (outcome == Outcome::kCreated && created)
      created->push_back(schema.file_name);
  }
  return ok;
}

}  // namespace tools
