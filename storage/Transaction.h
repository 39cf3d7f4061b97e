#pragma once

#include <QString>

struct sqlite3;

// Inside storage/ only.
namespace storage::engine {

// A transaction on a handle: begun when made, rolled back when dropped before its commit (so a
// failure or an exception between the two leaves nothing half written).
class Transaction {
public:
    enum class Mode {
        Deferred,  // the file is locked only by the first read or write
        Immediate, // the write lock at once: what is read inside stays true until the commit
    };

    // Throws EngineError when the transaction cannot begin.
    Transaction(sqlite3* db, const QString& path, Mode mode = Mode::Deferred);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    // Throws EngineError when the commit fails; the transaction is then rolled back.
    void commit();

private:
    sqlite3* db_;
    QString path_;
    bool open_ = true;
};

} // namespace storage::engine
