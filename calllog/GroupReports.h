#pragma once

#include "ui/LinesModel.h"

#include <QByteArrayView>
#include <QString>

#include <cstdlib>
#include <memory>
#include <vector>

namespace calllog {

// Which blanks a group report takes off its range values.
enum class RangeBlanks {
    Kept,      // none
    NumberRule // the start value's at both ends, the end value's (capital Z and "*" added) in front
};

// What sets the three group-report windows apart.
struct GroupReportKind {
    const char* window; // the window's objectName
    QString caption;
    const char* startBox;
    const char* endBox;
    QString startText; // the range texts at load
    QString endText;
    QString startTip;
    QString endTip;
    QString field; // the field reference of the range
    RangeBlanks blanks;
    QString sortField0;
    QString sortField1;
    QString templateFile; // in "Etat"
    QString outputFile;   // in "Print"
    QString status;       // the status line at load
    QString countHeading; // Label4 after a print
    QString rangeCaption; // Label5
    QString warning;      // Label9
    QString formatHint;   // Label12 above the start box; empty for none
    bool infos;           // the explanation button
    bool enterPrints;     // the print button is the default button
    bool countsCentred;   // the two counts' alignment, else left
    bool labelsSwapped;   // Label10 right of Text1 and Label11 right of Text2
};

extern const GroupReportKind GroupNoms;
extern const GroupReportKind GroupNum;
extern const GroupReportKind GroupDates;

// A text as a string literal of the report engine's formulas: between apostrophes, each
// apostrophe inside written twice, so that it stays one value whatever it holds.
QString formulaLiteral(const QString& value);

// The selection formula of a print: the window's field "in" the start value "to" the end value,
// the end value being the end text followed by a capital Z and "*".
QString selectionFormula(const GroupReportKind& kind, const QString& start, const QString& end);

// The calls a report of that many lines holds: all its lines but the 8 of the template's
// headings and footings, and never fewer than none.
int callsInReport(int lines);

// Where each line of a text lies: a carriage return ends a line, with or without a line feed
// after it; a last line without an end counts too.
struct LineSpan {
    qsizetype start;
    qsizetype end; // past the line's last character, line end excluded
};
std::vector<LineSpan> lineSpans(QByteArrayView bytes);

// The lines of a report file read back into a list, made into text only when drawn.
class ReportLines : public ui::LinesModel {
public:
    using ui::LinesModel::LinesModel;

    void clear();
    // Empties the list, then reads the file's lines (UTF-8). Returns false, with the reason,
    // when the file cannot be read; the list then stays empty.
    bool read(const QString& path, QString& error);

    int count() const { return int(spans_.size()); }
    QString line(int row) const override;

protected:
    int lineCount() const override { return count(); }

private:
    struct Free {
        void operator()(char* block) const { std::free(block); }
    };
    std::unique_ptr<char, Free> bytes_; // the whole file, in one block
    std::vector<LineSpan> spans_;
};

} // namespace calllog
