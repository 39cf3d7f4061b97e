#pragma once

#include "calllog/CallLines.h"
#include "common/Records.h"
#include "ui/MainFrame.h"

#include <QList>
#include <QPair>
#include <QString>

#include <memory>
#include <optional>

namespace storage {
class Database;
class KeptRecords;
} // namespace storage

namespace calllog {

// The last field a listing's line can show; Tarifs is never shown.
constexpr common::CommField LastListedField = common::CommField::Durees;
constexpr int FixedText = -1;

// One piece of a listing's line: a field of the query, or a fixed text.
struct LinePiece {
    int field; // a common::CommField up to LastListedField, or FixedText
    QByteArray text = {};
};

// A field of a call as a line shows it: Idx in decimal, a text as stored, nothing without a
// value.
QString listedField(const common::Comm& call, int field);
// A call's line: its pieces one after the other.
QString lineOf(const QList<LinePiece>& pieces, const common::Comm& call);
// The same for the record at that position of a read whose first field is Idx, the pieces'
// fields counted in the read's SELECT.
QString lineOfRead(const QList<LinePiece>& pieces, const storage::KeptRecords& read, int position);

// What sets one listing of the call log apart from the four others.
struct ListingDesign {
    const char* windowName; // the window's class and objectName
    QString caption;
    QString title;   // Label1
    QString heading; // Label7, above the list
    const char* keyBox;
    QString order; // the load's ORDER BY
    QList<LinePiece> line;
    QString outputFile; // in the Print folder
    QString reportTemplate;
    QList<QPair<int, QString>> sortFields; // in the order they are set
    QString helpKeyword;
    bool enterCloses;
    bool blinkingNotice;
    QString listTip;
    QString printTip;
    ui::ToolButton button;
};

extern const ListingDesign DesignParIndex;
extern const ListingDesign DesignParNum;
extern const ListingDesign DesignParNoms;
extern const ListingDesign DesignParDates;
extern const ListingDesign DesignParHeures;

// An open listing's data: its own handle on the call log and the lines it found at its load.
// The lines never change afterwards; a line's record is read again, as it now stands, when the
// line is selected.
class ListingData {
public:
    explicit ListingData(const ListingDesign& design);
    ~ListingData();

    // Opens the call log and fills the lines in the query's order. Throws storage::EngineError
    // when the log cannot be opened or read; the lines are then empty and no handle is kept.
    void load(const QString& callLogPath);

    CallLines& lines() { return lines_; }
    int count() const { return lines_.count(); }

    // The record shown on a line, read through this listing's handle as it stands now; none when
    // it is no longer in the log. Throws storage::EngineError when the log cannot be read.
    std::optional<common::Comm> recordAt(int line) const;

    // Lets the handle go.
    void close();

private:
    const ListingDesign& design_;
    QString loadSelect_;        // Idx and the fields the line shows
    QList<LinePiece> readLine_; // the line's pieces, their fields counted in loadSelect_
    std::shared_ptr<storage::Database> database_;
    CallLines lines_;
};

} // namespace calllog
