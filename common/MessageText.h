#pragma once

#include <QString>
#include <QStringList>

namespace common {

// The line separator of every message: carriage return and line feed.
inline const QString SautLigne = QStringLiteral("\r\n");

// Joins message lines with the separator; no break follows the last line.
inline QString messageLines(const QStringList& lines) {
    return lines.join(SautLigne);
}

} // namespace common
