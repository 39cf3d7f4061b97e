#pragma once

#include "storage/KeyScan.h"
#include "storage/TableSchema.h"

#include <memory>
#include <vector>

// Inside storage/ only.
namespace storage::engine {

// A record set to open, as the handle worked it out from a table name or a SELECT text.
struct SetRequest {
    enum class Kind {
        Table,    // a whole table, updatable; its keys are read when first needed
        Dynaset,  // a SELECT, updatable
        Snapshot, // a SELECT, read-only
    };

    std::shared_ptr<const TableSchema> table;
    Kind kind = Kind::Dynaset;
    std::vector<int> fields; // the table position of each field of the set
    ScanRequest scan;        // which records, in which order (not for a table)
};

} // namespace storage::engine
