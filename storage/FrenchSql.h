#pragma once

#include <QByteArray>

struct sqlite3;

// Inside storage/ only: the French order and LIKE patterns, offered to SQL on each handle.
namespace storage::engine {

// The French alphabetical order, regardless of case, for use in SQL (COLLATE FRENCH); never
// written into a file's schema.
inline constexpr const char* FrenchCollation = "FRENCH";

// The SQL function behind LIKE: calvora_like(value, pattern), "*" any run, "?" one character.
inline const QByteArray LikeFunction = QByteArrayLiteral("calvora_like");

void registerFrenchSql(sqlite3* db);

} // namespace storage::engine
