/*
 * Defines the five listing designs and the data an open listing keeps. The constructor turns a
 * design's line into a SELECT of Idx and the fields the line shows, and renumbers each line piece
 * to its column in that SELECT. load opens the call log, runs that SELECT and hands the read to
 * the lines with lineOfRead as their maker, keeping the database handle only once the read has
 * succeeded. recordAt then reads one line's full record afresh through that handle by its Idx,
 * while listedField and lineOf build the same kind of text from a whole call.
 */
#include "calllog/ListingData.h"

#include "storage/Database.h"

#include <QStringList>
#include <QVarLengthArray>

#include <algorithm>
#include <charconv>

namespace calllog {

// Any number outside 0 to LastListedField, FixedText included, gives an empty text instead of
// reaching commText, so Tarifs and the fixed pieces never yield a field's value.
QString listedField(const common::Comm& call, int field) {
    return field >= 0 && field <= LastListedField ? common::commText(call, common::CommField(field))
                                                  : QString();
}

// Fixed pieces are decoded from UTF-8 and fields taken through listedField, in the pieces' order;
// for DesignParNum and a call with Num 0102 and Noms N the line is "0102   (N )".
QString lineOf(const QList<LinePiece>& pieces, const common::Comm& call) {
    QString line;
    for (const LinePiece& piece : pieces)
        line += piece.field == FixedText ? QString::fromUtf8(piece.text)
                                         : listedField(call, piece.field);
    return line;
}

// Unlike lineOf, each piece's field here is a column of the read, as renumbered by the
// constructor, not a common::CommField; column 0 is taken from read.key as a decimal number and
// every other column from its stored UTF-8 bytes, so nothing is decoded until the single fromUtf8
// at the end.
QString lineOfRead(const QList<LinePiece>& pieces, const storage::KeptRecords& read, int position) {
    // Put together from the fields' kept bytes, then made into text once.
    QVarLengthArray<char, 256> line;
    for (const LinePiece& piece : pieces) {
        if (piece.field == FixedText) {
            line.append(piece.text.constData(), piece.text.size());
        } else if (piece.field == 0) { // Idx, the read's key
            char number[24];
            // to_chars writes no terminator; the length appended is the distance from the buffer
            // start to where writing stopped.
            const auto written = std::to_chars(number, number + sizeof number, read.key(position));
            line.append(number, written.ptr - number);
        } else {
            const QByteArrayView text = read.fieldUtf8(position, piece.field);
            line.append(text.data(), text.size());
        }
    }
    return QString::fromUtf8(line.constData(), line.size());
}

namespace {

using common::commAscending;
using common::CommField;
using common::commSortField;

// The whole record of one call, matched on its Idx through a bound parameter; recordAt runs it
// with the Idx a line was loaded with.
const QString RecordSelect = QStringLiteral("Select * From %1 where %2=?")
                                 .arg(common::commTable(), common::commFieldName(CommField::Idx));

} // namespace

// Each design gives, in ListingDesign's order, the window name, caption, title, heading, key box,
// ORDER BY, line pieces, export file, report template, sort fields, help keyword, whether Enter
// closes, whether the empty notice blinks, the two tips and the toolbar button; here a call with
// Idx 12 shows as "12     (0102 - N)".
const ListingDesign DesignParIndex{
    "Par_Index",
    QStringLiteral("Listing des Index"),
    QStringLiteral("Liste triée des Index"),
    QStringLiteral("Index"),
    "Text1",
    commAscending({CommField::Idx, CommField::Num, CommField::Noms}),
    {{CommField::Idx},
     {FixedText, "     ("},
     {CommField::Num},
     {FixedText, " - "},
     {CommField::Noms},
     {FixedText, ")"}},
    QStringLiteral("LstIndex.txt"),
    QStringLiteral("EtatIndex.rpt"),
    {{0, commSortField(CommField::Idx)}},
    QStringLiteral("Listing des index"),
    true,
    false,
    QStringLiteral("Affiche les enregistrements triés sur les index"),
    QStringLiteral("Imprime le contenu de la base de données triée sur les index."),
    ui::ToolButton::Index,
};

const ListingDesign DesignParNum{
    "Par_Num",
    QStringLiteral("Listing des Numéros"),
    QStringLiteral("Liste triée des Numéros appelés"),
    QStringLiteral("Numéros"),
    "Text3",
    commAscending({CommField::Num, CommField::Noms, CommField::Idx}),
    {{CommField::Num}, {FixedText, "   ("}, {CommField::Noms}, {FixedText, " )"}},
    QStringLiteral("LstNum.txt"),
    QStringLiteral("EtatNum.rpt"),
    {{1, commSortField(CommField::Noms)}, {0, commSortField(CommField::Num)}},
    QStringLiteral("Listing des numéros"),
    true,
    false,
    QStringLiteral("Affiche les enregistrements triés sur les numéros."),
    QStringLiteral("Imprime le contenu de la base de données triée sur les numéros."),
    ui::ToolButton::Numeros,
};

const ListingDesign DesignParNoms{
    "Par_Noms",
    QStringLiteral("Listing des Noms"),
    QStringLiteral("Liste triée des Noms appelés "),
    QStringLiteral("Noms"),
    "Text2",
    commAscending({CommField::Noms, CommField::Num, CommField::Idx}),
    {{CommField::Noms}, {FixedText, "   ("}, {CommField::Num}, {FixedText, ")"}},
    QStringLiteral("LstNoms.txt"),
    QStringLiteral("EtatNom.rpt"),
    {{0, commSortField(CommField::Noms)}, {1, commSortField(CommField::Num)}},
    QStringLiteral("Listing des noms"),
    true,
    false,
    QStringLiteral("Affiche les enregistrements triés sur les noms."),
    QStringLiteral("Imprime le contenu de la base de données triée sur les noms."),
    ui::ToolButton::Noms,
};

// The only design whose empty notice blinks; its ORDER BY breaks ties by Num, Noms and then
// Heures, with no Idx.
const ListingDesign DesignParDates{
    "Par_Dates",
    QStringLiteral("Listing des Dates"),
    QStringLiteral("Liste triée des Dates d'appel"),
    QStringLiteral("Dates"),
    "Text4",
    commAscending({CommField::Dates, CommField::Num, CommField::Noms, CommField::Heures}),
    {{CommField::Dates},
     {FixedText, "   ("},
     {CommField::Num},
     {FixedText, "  -  "},
     {CommField::Noms},
     {FixedText, ")"}},
    QStringLiteral("LstDates.txt"),
    QStringLiteral("EtatDate.rpt"),
    {{0, commSortField(CommField::Dates)}},
    QStringLiteral("Listing des Dates"),
    true,
    true,
    QStringLiteral("Affiche les enregistrements triés sur les dates."),
    QStringLiteral("Imprime le contenu de la base de données triée sur les dates."),
    ui::ToolButton::Dates,
};

// The only design in which Enter does not close the window, and the only one whose line shows
// Durees, the last field a line may show.
const ListingDesign DesignParHeures{
    "Par_Heures",
    QStringLiteral("Listing des Heures"),
    QStringLiteral("Liste triée des Heures d'appel"),
    QStringLiteral("Heures"),
    "Text5",
    commAscending({CommField::Heures, CommField::Num, CommField::Noms, CommField::Idx}),
    {{CommField::Heures},
     {FixedText, "   ( "},
     {CommField::Durees},
     {FixedText, ")   "},
     {CommField::Num},
     {FixedText, " - "},
     {CommField::Noms}},
    QStringLiteral("LstHeures.txt"),
    QStringLiteral("EtatHeure.rpt"),
    {{0, commSortField(CommField::Heures)}},
    QStringLiteral("Listing des heures"),
    false,
    false,
    QStringLiteral("Affiche les enregistrements triés sur les heures."),
    QStringLiteral("Imprime le contenu de la base de données triée sur les heures."),
    ui::ToolButton::Heures,
};

// Builds loadSelect_ and readLine_ once for the listing's life. Example: a line showing fields 3,
// 1 and 3 again gives shown = {Idx, 1, 3} when Idx sorts first, so the SELECT names three columns
// and both pieces of field 3 point to column 2.
ListingData::ListingData(const ListingDesign& design)
    : design_(design) {
    // The load reads Idx and the fields the line shows, no other.
    std::vector<int> shown{CommField::Idx};
    for (const LinePiece& piece : design.line)
        if (piece.field != FixedText)
            shown.push_back(piece.field);
    // std::unique drops only neighbouring duplicates, so the sort must come first; a field shown
    // twice is then selected once.
    std::sort(shown.begin(), shown.end());
    shown.erase(std::unique(shown.begin(), shown.end()), shown.end());
    QStringList names;
    for (int field : shown)
        names << common::commFieldName(CommField(field));
    loadSelect_ = QStringLiteral("SELECT %1 FROM %2 ORDER BY %3")
                      .arg(names.join(QStringLiteral(", ")), common::commTable(), design.order);
    // The piece is a copy, so the shared design keeps its CommField numbers while readLine_ gets
    // the column index, found as the field's position in shown.
    for (LinePiece piece : design.line) {
        if (piece.field != FixedText)
            piece.field = int(std::find(shown.begin(), shown.end(), piece.field) - shown.begin());
        readLine_.append(piece);
    }
}

ListingData::~ListingData() = default;

void ListingData::load(const QString& callLogPath) {
    // close and clear come first so that a load that throws leaves no handle and no lines. The new
    // handle stays local until readKept and showRead have returned, so an exception from either
    // leaves database_ null and recordAt answering none.
    close();
    lines_.clear();
    auto database = storage::Database::open(callLogPath);
    // The lines show the calls as this read found them, each made only when it is drawn.
    lines_.showRead(database->readKept(loadSelect_),
                    [&pieces = readLine_](const storage::KeptRecords& read, int position) {
                        return lineOfRead(pieces, read, position);
                    });
    database_ = std::move(database);
    lines_.endAppend();
}

std::optional<common::Comm> ListingData::recordAt(int line) const {
    // Without a handle (before a load, after close or after a failed load) and for a line outside
    // 0 to count() - 1, nothing is read and none is returned.
    if (!database_ || line < 0 || line >= count())
        return std::nullopt;
    return common::readCall(*database_, RecordSelect, lines_.idxAt(line));
}

void ListingData::close() {
    database_.reset();
}

} // namespace calllog
