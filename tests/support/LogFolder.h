#pragma once

#include "support/DirectoryFolder.h"

#include "common/Records.h"

#include <QList>
#include <QString>

namespace testing {

// A call with its fields; a null text is a field without value.
common::Comm call(qint64 idx, const QString& num, const QString& noms,
                  const QString& dates = QStringLiteral("03/01/00"),
                  const QString& tarifs = QStringLiteral("Plein"));

// Stores a call into a call-log file through a handle of its own; an Idx of 0 is numbered by
// the engine, and a null text is left without value.
void addCall(const QString& callLog, const common::Comm& call);

// What table Comm of a call-log file holds now, read through a handle of its own, in Idx order.
QList<common::Comm> storedCalls(const QString& callLog);

// A program folder whose call log holds the calls given, stored in that order (an Idx of 0 is
// numbered by the engine), with the shipped report templates.
class LogFolder {
public:
    explicit LogFolder(const QList<common::Comm>& calls = {});

    QString path() const { return folder_.path(); }
    QString callLog() const;
    void add(const common::Comm& call) const { addCall(callLog(), call); }
    // What table Comm holds now, read through a handle of its own, in Idx order.
    QList<common::Comm> stored() const;

private:
    DirectoryFolder folder_;
};

} // namespace testing
