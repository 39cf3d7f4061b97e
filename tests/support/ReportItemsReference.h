#pragma once

#include "calling/CallReport.h"

#include <QByteArray>
#include <QStringList>

namespace testing {

// The call-report file's reading rule spelt out line by line, byte by byte, to hold the fast
// reading against: an item ends at a comma or at the end of a line, the blanks at its start are
// dropped, and a line ends at CR LF, LF or CR.
inline QStringList referenceItems(const QByteArray& bytes) {
    QStringList items;
    for (qsizetype start = 0; start < bytes.size();) {
        qsizetype end = start;
        while (end < bytes.size() && bytes[end] != '\r' && bytes[end] != '\n')
            ++end;
        const QString line = calling::decodeReportText(bytes.mid(start, end - start));
        for (const QString& item : line.split(QLatin1Char(','))) {
            qsizetype blanks = 0;
            while (blanks < item.size() && item[blanks] == QLatin1Char(' '))
                ++blanks;
            items << item.mid(blanks);
        }
        start = end;
        if (start < bytes.size() && bytes[start] == '\r')
            ++start;
        if (start < bytes.size() && bytes[start] == '\n')
            ++start;
    }
    return items;
}

} // namespace testing
