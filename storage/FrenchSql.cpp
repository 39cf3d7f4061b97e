/*
 * Gives each SQLite handle the French order as a collation and a two-argument LIKE function, both
 * built on french::compare and french::Pattern. The function compiles its pattern once and keeps
 * it on argument 1 as auxiliary data, so later rows of the same statement reuse it.
 */
#include "storage/FrenchSql.h"

#include "storage/FrenchText.h"

#include <sqlite3.h>

namespace storage::engine {

namespace {

int frenchCollation(void*, int sizeA, const void* a, int sizeB, const void* b) {
    return french::compare(std::string_view(static_cast<const char*>(a), std::size_t(sizeA)),
                           std::string_view(static_cast<const char*>(b), std::size_t(sizeB)));
}

// The text is fetched before its size, so the size counts the UTF-8 bytes just returned; a null
// pointer gives an empty view.
std::string_view textOf(sqlite3_value* value) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
    const int size = sqlite3_value_bytes(value);
    return text ? std::string_view(text, std::size_t(size)) : std::string_view();
}

// calvora_like(value, pattern); SQLite keeps the compiled pattern for the whole statement.
void frenchLike(sqlite3_context* context, int, sqlite3_value** arguments) {
    // As with SQL's own LIKE, a NULL value or pattern gives NULL.
    if (sqlite3_value_type(arguments[0]) == SQLITE_NULL ||
        sqlite3_value_type(arguments[1]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    const auto* kept = static_cast<const french::Pattern*>(sqlite3_get_auxdata(context, 1));
    if (kept) {
        sqlite3_result_int(context, kept->matches(textOf(arguments[0])) ? 1 : 0);
        return;
    }
    auto* pattern = new french::Pattern(textOf(arguments[1]));
    // The result is set before the pattern is handed over, because SQLite may free it at once
    // through the deleter.
    sqlite3_result_int(context, pattern->matches(textOf(arguments[0])) ? 1 : 0);
    sqlite3_set_auxdata(context, 1, pattern,
                        [](void* p) { delete static_cast<french::Pattern*>(p); });
}

} // namespace

void registerFrenchSql(sqlite3* db) {
    sqlite3_create_collation_v2(db, FrenchCollation, SQLITE_UTF8, nullptr, frenchCollation,
                                nullptr);
    sqlite3_create_function_v2(db, LikeFunction.constData(), 2,
                               SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, nullptr,
                               frenchLike, nullptr, nullptr, nullptr);
}

} // namespace storage::engine
