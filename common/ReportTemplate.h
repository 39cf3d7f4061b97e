#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace common {

// One piece of a detail line: fixed text, or a field laid out in a column.
struct ReportSegment {
    QString text;  // fixed text (when field is empty)
    QString field; // the field's name as the template writes it
    int width = 0;
    bool alignRight = false;
    QByteArray textUtf8; // the fixed text in UTF-8

    bool isField() const { return !field.isEmpty(); }
};

// A report template (data/Etat/README.md): the table it reads, the lines written before the
// records, the line written for each record and the lines written after them.
struct ReportTemplate {
    QString table;
    QStringList header;
    QList<ReportSegment> detail;
    QStringList footer;

    // The fields of the detail line, in the order they appear (repeats kept).
    QStringList fields() const;
};

// Reads a template text. On a malformed text, returns nothing and sets error to a French
// message naming the line at fault.
std::optional<ReportTemplate> parseReportTemplate(const QString& text, QString& error);

// A value on one line: control characters and line or paragraph separators become blanks.
QString oneLine(QString value);

// The detail line for one record: values[i] is the value of the i-th field of the line.
// A value longer than its column is written whole (the rest of the line moves right); line
// breaks and other control characters in a value become blanks, so a record stays one line.
// Widths count characters as QString does (UTF-16 code units).
QString layOutDetail(const QList<ReportSegment>& detail, const QStringList& values);
// The same in UTF-8, written into line (emptied first): what a report writes for each record.
// A value that is not valid UTF-8 is read as QString::fromUtf8 reads it.
void layOutDetail(const QList<ReportSegment>& detail, const QList<QByteArrayView>& values,
                  QByteArray& line);

} // namespace common
