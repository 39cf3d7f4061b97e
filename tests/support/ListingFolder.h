#pragma once

#include "common/Records.h"

#include <QList>
#include <QString>
#include <QTemporaryDir>
#include <QVariantList>

namespace testing {

// A complete program folder in a temporary directory whose call log holds the calls given (a
// null text is a field without a value, Idx 0 lets the engine number it).
class ListingFolder {
public:
    explicit ListingFolder(const QList<common::Comm>& calls = {});

    QString path() const { return dir_.path(); }
    QString callLog() const;

    // Stores calls through a handle of their own, as the counter or another program would.
    void store(const QList<common::Comm>& calls) const;
    // Runs one statement on the call log through a handle of its own, values bound in order.
    void exec(const QString& sql, const QVariantList& values = {}) const;

private:
    QTemporaryDir dir_;
};

} // namespace testing
