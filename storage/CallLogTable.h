#pragma once

#include <iterator>

namespace storage {

// One field of a table the program creates. A text field refuses the empty text and a text
// longer than its size; the record key is numbered by the engine.
struct FieldDefinition {
    const char* name;
    int size = 0; // in characters; 0 for the record key
    bool required = false;
    bool recordKey = false; // INTEGER PRIMARY KEY AUTOINCREMENT
};

// The call log's table: the one list of its fields, in their stored order, a field's Field
// being its position. The schema is made from it; common re-exports it to the windows, which
// name a field by its Field. It lives here, below common, because the creation and the check
// of the call log need it too. Adding a column is one row here and its member in common::Comm.
struct CallLogTable {
    static constexpr const char* Name = "Comm";
    enum Field : int { Idx, Num, Noms, Dates, Heures, Durees, Tarifs, FieldCount };
    static constexpr FieldDefinition Fields[] = {
        {"Idx", 0, false, true}, {"Num", 14},   {"Noms", 30},  {"Dates", 8},
        {"Heures", 8},           {"Durees", 8}, {"Tarifs", 6},
    };
};
static_assert(std::size(CallLogTable::Fields) == CallLogTable::FieldCount);

// The call log's note of the records whose block the call-report file still lacks: a KeyTable
// of their Idx, beside Comm, whose schema the other tools and the listings read unchanged.
struct OwedBlocksTable {
    static constexpr const char* Name = "BlocsDus";
};

} // namespace storage
