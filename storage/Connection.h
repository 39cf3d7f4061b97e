#pragma once

#include <QString>

struct sqlite3;

// Inside storage/ only.
namespace storage::engine {

// An open SQLite handle on an existing file, closed when dropped: opened through SQLite's own
// file layer, with a busy timeout (another handle or process writing is waited for, not failed
// on), extended result codes, the French collation and the LIKE function.
class Connection {
public:
    enum class Access {
        ReadWrite,
        ReadOnly,
        // The file read as it stands: no lock taken, no journal read or made. For a file no
        // other handle has open.
        AsItStands,
    };

    // Throws EngineError when SQLite cannot open the file.
    Connection(const QString& path, Access access);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    sqlite3* get() const { return db_; }
    const QString& path() const { return path_; }

    // Runs statements that return nothing; throws EngineError when one fails.
    void execute(const char* sql) const;

private:
    sqlite3* db_ = nullptr;
    QString path_;
};

} // namespace storage::engine
