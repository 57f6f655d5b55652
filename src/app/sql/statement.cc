/*
 * Runs one compiled SQLite statement held through a shared reference from its connection: it binds
 * parameters at 0-based indices, steps the statement and reads result columns by index or by name.
 * Every operation first checks is_valid() and returns false, 0 or empty when no compiled statement
 * is held. Each result code from a step or bind goes through CheckError, which records success and
 * passes failures to the connection. The destructor and Assign both call Reset first, so a cached
 * statement goes back to its connection rewound and with no bindings. The name-to-index map is
 * built on the first lookup by name and cleared by Assign.
 */
#include "app/sql/statement.h"

#include <sqlite3.h>

#include "base/logging.h"

namespace sql {

namespace {

// Upper-cases the ASCII letters only; every other byte stays.
std::string AsciiUpper(const char* text) {
  // A null pointer becomes an empty string, so a std::string is never built from null.
  std::string result(text ? text : "");
  for (char& c : result) {
    // Only the bytes 'a' to 'z' change, so UTF-8 multibyte bytes (all 0x80 or above) stay as they
    // are: "\xC3\xA4q" becomes "\xC3\xA4Q".
    if (c >= 'a' && c <= 'z')
      c = static_cast<char>(c - 'a' + 'A');
  }
  return result;
}

}  // namespace

Statement::Statement() : ref_(new Connection::StatementRef()) {}

Statement::Statement(scoped_refptr<Connection::StatementRef> ref) : ref_(std::move(ref)) {}

Statement::~Statement() {
  // Rewinding and clearing the bindings before the reference drops means that the next caller
  // given this cached statement starts clean.
  Reset();
}

void Statement::Assign(scoped_refptr<Connection::StatementRef> ref) {
  Reset();
  ref_ = std::move(ref);
  // Without this, the next lookup by name would use the old statement's column positions.
  column_indices_.clear();
}

void Statement::Reset() {
  if (is_valid()) {
    // Cleared parameters read as NULL on the next step, and sqlite3_reset rewinds the statement to
    // its first row.
    sqlite3_clear_bindings(ref_->stmt());
    sqlite3_reset(ref_->stmt());
  }
  succeeded_ = false;
}

int Statement::CheckError(int err) {
  // ROW and DONE are normal outcomes of a step, so they count as success along with OK.
  succeeded_ = err == SQLITE_OK || err == SQLITE_ROW || err == SQLITE_DONE;
  if (!succeeded_ && is_valid())
    return ref_->connection()->OnSqliteError(err, this);
  return err;
}

bool Statement::Step() {
  if (!is_valid())
    return false;
  return CheckError(sqlite3_step(ref_->stmt())) == SQLITE_ROW;
}

bool Statement::Run() {
  if (!is_valid())
    return false;
  return CheckError(sqlite3_step(ref_->stmt())) == SQLITE_DONE;
}

bool Statement::BindNull(int index) {
  if (!is_valid())
    return false;
  // SQLite numbers its parameters from 1, so index 0 binds the first '?'.
  return CheckError(sqlite3_bind_null(ref_->stmt(), index + 1)) == SQLITE_OK;
}

bool Statement::BindBool(int index, bool value) {
  return BindInt(index, value ? 1 : 0);
}

bool Statement::BindInt(int index, int value) {
  if (!is_valid())
    return false;
  return CheckError(sqlite3_bind_int(ref_->stmt(), index + 1, value)) == SQLITE_OK;
}

bool Statement::BindInt64(int index, int64_t value) {
  if (!is_valid())
    return false;
  return CheckError(sqlite3_bind_int64(ref_->stmt(), index + 1, value)) == SQLITE_OK;
}

bool Statement::BindString(int index, const std::string& value) {
  if (!is_valid())
    return false;
  // SQLITE_TRANSIENT makes SQLite copy the bytes, so `value` may be destroyed before the step. The
  // explicit size means an empty string binds empty text, not NULL.
  return CheckError(sqlite3_bind_text(ref_->stmt(), index + 1, value.data(),
                                      static_cast<int>(value.size()), SQLITE_TRANSIENT)) ==
         SQLITE_OK;
}

bool Statement::BindBlob(int index, const void* data, int length) {
  if (!is_valid())
    return false;
  // Copied as well. A length of 0 binds a zero-length blob.
  return CheckError(sqlite3_bind_blob(ref_->stmt(), index + 1, data, length,
                                      SQLITE_TRANSIENT)) == SQLITE_OK;
}

int Statement::ColumnInt(int column) const {
  if (!is_valid()) {
    NOTREACHED();
    return 0;
  }
  return sqlite3_column_int(ref_->stmt(), column);
}

int64_t Statement::ColumnInt64(int column) const {
  if (!is_valid()) {
    NOTREACHED();
    return 0;
  }
  return sqlite3_column_int64(ref_->stmt(), column);
}

std::string Statement::ColumnString(int column) const {
  if (!is_valid()) {
    NOTREACHED();
    return std::string();
  }
  // The pointer first: asking for the length first could convert the value.
  const unsigned char* text = sqlite3_column_text(ref_->stmt(), column);
  int length = sqlite3_column_bytes(ref_->stmt(), column);
  // A NULL column gives a null pointer, and empty text gives length 0. Both return an empty
  // string.
  if (!text || length <= 0)
    return std::string();
  return std::string(reinterpret_cast<const char*>(text), static_cast<size_t>(length));
}

void Statement::ColumnBlobAsVector(int column, std::vector<uint8_t>* value) const {
  // Cleared first, so every early return leaves the vector empty.
  value->clear();
  if (!is_valid()) {
    NOTREACHED();
    return;
  }
  const void* data = sqlite3_column_blob(ref_->stmt(), column);
  int length = sqlite3_column_bytes(ref_->stmt(), column);
  if (!data || length <= 0)
    return;
  const uint8_t* bytes = static_cast<const uint8_t*>(data);
  value->assign(bytes, bytes + length);
}

int Statement::GetColumnIndexByName(const char* name) {
  if (!is_valid()) {
    NOTREACHED();
    return 0;
  }
  // Column names are fixed once the statement is compiled, so the map is built once, on the first
  // lookup.
  if (column_indices_.empty()) {
    int count = sqlite3_column_count(ref_->stmt());
    for (int i = 0; i < count; ++i)
      column_indices_[AsciiUpper(sqlite3_column_name(ref_->stmt(), i))] = i;
  }
  // The key is upper-cased too, so "contact_id" and "Contact_Id" both find "CONTACT_ID".
  auto it = column_indices_.find(AsciiUpper(name));
  if (it == column_indices_.end()) {
    NOTREACHED();
    // An unknown name gives index 0, so the ByName readers then read the first column.
    return 0;
  }
  return it->second;
}

bool Statement::ColumnBoolByName(const char* name) {
  return ColumnInt(GetColumnIndexByName(name)) != 0;
}

int Statement::ColumnIntByName(const char* name) {
  return ColumnInt(GetColumnIndexByName(name));
}

int64_t Statement::ColumnInt64ByName(const char* name) {
  return ColumnInt64(GetColumnIndexByName(name));
}

std::string Statement::ColumnStringByName(const char* name) {
  return ColumnString(GetColumnIndexByName(name));
}

void Statement::ColumnBlobAsVectorByName(const char* name, std::vector<uint8_t>* value) {
  ColumnBlobAsVector(GetColumnIndexByName(name), value);
}

}  // namespace sql
