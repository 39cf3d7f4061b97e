#pragma once

// Inside storage/ only.
namespace storage::engine {

// The name of the file layer the engine opens its databases through (SQLite's own, save that a
// handle opening a write-ahead journal already known on disk does not sync its folder again);
// null when it could not be set up.
const char* fileLayer();

} // namespace storage::engine
