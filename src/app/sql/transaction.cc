/*
 * Holds one transaction level on a connection: Begin records whether it opened, Commit closes it,
 * and the destructor rolls back a level that is still open.
 */
#include "app/sql/transaction.h"

#include "app/sql/connection.h"
#include "base/logging.h"

namespace sql {

Transaction::Transaction(Connection* connection) : connection_(connection) {}

Transaction::~Transaction() {
  // A guard whose Begin failed never opened a level, so it leaves any outer level alone.
  if (is_open_)
    connection_->RollbackTransaction();
}

bool Transaction::Begin() {
  if (is_open_) {
    DCHECK(false) << "Beginning a transaction twice!";
    return false;
  }
  is_open_ = connection_->BeginTransaction();
  return is_open_;
}

bool Transaction::Commit() {
  if (!is_open_) {
    DCHECK(false) << "Attempting to commit a nonexistant transaction. "
                  << "Did you remember to call Begin() and check its return?";
    return false;
  }
  // Cleared before the commit, so even a failed commit is not rolled back again by the destructor.
  is_open_ = false;
  return connection_->CommitTransaction();
}

}  // namespace sql
