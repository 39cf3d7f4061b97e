#pragma once

#include "storage/Connection.h"
#include "storage/Database.h"
#include "storage/SchemaReader.h"

// Inside storage/ only: what the engine's files reach of a handle.
namespace storage::engine {

struct DatabaseAccess {
    static sqlite3* handle(const Database& database) { return database.connection_->get(); }
    static TableCache& tables(const Database& database) { return *database.tables_; }
};

} // namespace storage::engine
