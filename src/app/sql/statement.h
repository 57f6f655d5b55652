// sql::Statement: runs one compiled statement of a connection.
//
// Binds parameters by 0-based index, steps the statement and reads result
// columns by 0-based index or by name (ASCII letters compared without regard
// to case). A statement whose text did not compile, whose connection had no
// database or whose connection has closed since is still usable: every
// operation on it fails quietly (false, 0, empty). Text and blobs are copied
// in when bound and copied out when read. Used by one thread at a time,
// together with its connection.
#ifndef WUZO_APP_SQL_STATEMENT_H_
#define WUZO_APP_SQL_STATEMENT_H_

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "app/sql/connection.h"

namespace sql {

class Statement {
 public:
  // A statement without a query: every operation fails.
  Statement();
  explicit Statement(scoped_refptr<Connection::StatementRef> ref);
  // Resets the statement (so a cached one goes back clean) and releases it.
  ~Statement();

  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  // Resets the current statement, then works on `ref` with a fresh name map.
  void Assign(scoped_refptr<Connection::StatementRef> ref);

  // True while a compiled statement is held.
  bool is_valid() const { return ref_->is_valid(); }

  // Clears the bindings and rewinds the statement.
  void Reset();

  // One step; true when a result row is available.
  bool Step();
  // One step; true when the statement has finished. A statement that yields
  // a row makes it return false with the row unread.
  bool Run();

  // Bind at the 0-based parameter `index`; false when the statement is
  // inactive or SQLite refuses (e.g. an index beyond its parameters).
  bool BindNull(int index);
  bool BindBool(int index, bool value);
  bool BindInt(int index, int value);
  bool BindInt64(int index, int64_t value);
  // UTF-8 text; an empty string binds empty text, not NULL.
  bool BindString(int index, const std::string& value);
  bool BindBlob(int index, const void* data, int length);

  // Readers of the 0-based result column. NULL reads as 0, an empty string
  // or an empty vector.
  int ColumnInt(int column) const;
  int64_t ColumnInt64(int column) const;
  std::string ColumnString(int column) const;
  void ColumnBlobAsVector(int column, std::vector<uint8_t>* value) const;

  // The 0-based index of the result column named `name`, ASCII case aside.
  // Where two columns share a name the later one is found. A name that
  // matches no column gives 0.
  int GetColumnIndexByName(const char* name);

  bool ColumnBoolByName(const char* name);
  int ColumnIntByName(const char* name);
  int64_t ColumnInt64ByName(const char* name);
  std::string ColumnStringByName(const char* name);
  void ColumnBlobAsVectorByName(const char* name, std::vector<uint8_t>* value);

 private:
  // Records whether `err` is a success code and routes failures to the
  // connection; returns the code to report.
  int CheckError(int err);

  scoped_refptr<Connection::StatementRef> ref_;
  bool succeeded_ = false;
  std::map<std::string, int> column_indices_;
};

}  // namespace sql

#endif  // WUZO_APP_SQL_STATEMENT_H_
