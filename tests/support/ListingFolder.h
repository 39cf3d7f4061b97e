#pragma once

#include <QList>
#include <QString>
#include <QTemporaryDir>
#include <QVariantList>

namespace testing {

// One call as stored; a null text is a field without a value, Idx 0 lets the engine number it.
struct StoredCall {
    qint64 idx = 0;
    QString num;
    QString noms;
    QString dates;
    QString heures;
    QString durees;
    QString tarifs;
};

// A complete program folder in a temporary directory whose call log holds the calls given.
class ListingFolder {
public:
    explicit ListingFolder(const QList<StoredCall>& calls = {});

    QString path() const { return dir_.path(); }
    QString callLog() const;

    // Stores calls through a handle of their own, as the counter or another program would.
    void store(const QList<StoredCall>& calls) const;
    // Runs one statement on the call log through a handle of its own, values bound in order.
    void exec(const QString& sql, const QVariantList& values = {}) const;

private:
    QTemporaryDir dir_;
};

} // namespace testing
