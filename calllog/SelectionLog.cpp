#include "calllog/SelectionLog.h"

#include "calllog/CallLines.h"
#include "common/MessageText.h"
#include "storage/Paths.h"

#include <QDir>

namespace calllog {

namespace {

using common::CommField;
using common::commFieldName;

const QString NavigationSelect =
    QStringLiteral("SELECT * FROM %1 ORDER BY %2")
        .arg(common::commTable(),
             common::commAscending({CommField::Num, CommField::Idx, CommField::Noms}, u","));
const QString LineSelect = QStringLiteral("SELECT * FROM %1 WHERE %2 = ?")
                               .arg(common::commTable(), commFieldName(CommField::Idx));

QString nameLine(const common::Comm& call) {
    return call.Noms + QStringLiteral("  ") + call.Num;
}

QString numberLine(const common::Comm& call) {
    return call.Num + QStringLiteral("  ") + call.Noms;
}

QString dateLine(const common::Comm& call) {
    return call.Dates + QStringLiteral("   (") + call.Num + QStringLiteral(" - ") + call.Noms +
           QLatin1Char(')');
}

// The last field a search reads; its lines show no field after it.
constexpr CommField LastFoundField = CommField::Dates;

// selectionLine() of the record at that place of the navigation set's opening read (SELECT *:
// each field at its own position, Idx its key).
QString selectionLineOfRead(const storage::OpeningRead& read, int position) {
    return QString::fromUtf8(read.fieldUtf8(position, CommField::Num)) +
           QStringLiteral("   ( Idx=") + QString::number(read.key(position)) +
           QStringLiteral(") --> ") + QString::fromUtf8(read.fieldUtf8(position, CommField::Noms));
}

template <QString (*line)(const common::Comm&)>
QString foundLineOfRead(const storage::OpeningRead& read, int position) {
    return line(common::commFromRead(read, position, LastFoundField));
}

// RsSelection is a dynaset: its opening fetched every key, so a move or a pending value reads
// and writes nothing of the file. What such a step can throw is only "no current record" (an
// empty set, or nothing to edit) or "closed" (a log that could not be opened, which open() has
// already told): the window shows either as it is, with no message.
template <typename Step> void ignoringErrors(Step step) {
    try {
        step();
    } catch (const storage::EngineError&) {
    }
}

} // namespace

QString selectionLine(const common::Comm& call) {
    return call.Num + QStringLiteral("   ( Idx=") + QString::number(call.Idx) +
           QStringLiteral(") --> ") + call.Noms;
}

QStringList boxTexts(const common::Comm& call) {
    QStringList texts;
    for (int field = 0; field < common::CommFieldCount; ++field)
        texts << common::commText(call, CommField(field));
    return texts;
}

const std::array<SearchKind, 3> Searches{{
    {QStringLiteral("Rechercher par &Nom"), QStringLiteral("Tapez une partie du NOM recherché"),
     commFieldName(CommField::Noms), &nameLine, &foundLineOfRead<&nameLine>},
    {QStringLiteral("Rechercher par Numér&o"),
     QStringLiteral("Tapez une partie du NUMERO recherché"), commFieldName(CommField::Num),
     &numberLine, &foundLineOfRead<&numberLine>},
    {QStringLiteral("Rechercher par D&ate"), QStringLiteral("Tapez une partie de DATE recherchée"),
     commFieldName(CommField::Dates), &dateLine, &foundLineOfRead<&dateLine>},
}};

QString SelectionLog::failure(const storage::EngineError& error) const {
    return common::messageLines({QStringLiteral("Le journal des appels %1 ne peut pas être lu :")
                                     .arg(QDir::toNativeSeparators(path_)),
                                 error.message()});
}

QString SelectionLog::open(const QString& programFolder) {
    close();
    path_ = storage::callLogPath(programFolder);
    try {
        auto database = storage::Database::open(path_);
        RsSelection = database->openDynaset(NavigationSelect);
        database_ = std::move(database);
    } catch (const storage::EngineError& error) {
        close();
        return failure(error);
    }
    return {};
}

void SelectionLog::close() {
    RsComm.close();
    RsSelection.close();
    database_.reset();
}

int SelectionLog::count() const {
    // A dynaset's count is the number of keys its opening fetched: it reads nothing and cannot
    // fail once the set is open.
    return RsSelection.isOpen() ? RsSelection.recordCount() : 0;
}

int SelectionLog::fillLines(CallLines& lines, QString& error) {
    // The list is in the navigation set's order, which is total (Idx is unique): one ordered
    // pass over the set gives both, and the set then stands on its first call again.
    int listed = 0;
    try {
        // As the set was read when nothing has changed since: the lines are then made from
        // that read as they are drawn, rather than copied.
        if (std::shared_ptr<const storage::OpeningRead> read = RsSelection.openingRead()) {
            lines.showRead(std::move(read), &selectionLineOfRead);
            listed = RsSelection.recordCount();
            RsSelection.moveFirst();
            lines.endAppend();
            return listed;
        }
        for (RsSelection.moveFirst(); !RsSelection.eof(); RsSelection.moveNext()) {
            // A line needs no more than Idx, Num and Noms.
            const common::Comm call = common::commFromRecord(RsSelection, CommField::Noms);
            lines.append(call.Idx, selectionLine(call));
        }
        listed = RsSelection.recordCount();
        RsSelection.moveFirst();
    } catch (const storage::EngineError& e) {
        error = failure(e);
    }
    lines.endAppend();
    return listed;
}

LineRead SelectionLog::readLine(qint64 idx, common::Comm& call, QString& error) {
    try {
        const std::optional<common::Comm> read = common::readCall(*database_, LineSelect, idx);
        if (!read)
            return LineRead::Gone;
        call = *read;
        return LineRead::Found;
    } catch (const storage::EngineError& e) {
        error = failure(e);
        return LineRead::Failed;
    }
}

std::optional<common::Comm> SelectionLog::current() const {
    if (!RsSelection.isOpen())
        return std::nullopt;
    try {
        if (RsSelection.bof() || RsSelection.eof())
            return std::nullopt;
        return common::commFromRecord(RsSelection);
    } catch (const storage::EngineError&) {
        return std::nullopt;
    }
}

void SelectionLog::first() {
    ignoringErrors([this] { RsSelection.moveFirst(); });
}

void SelectionLog::last() {
    ignoringErrors([this] { RsSelection.moveLast(); });
}

void SelectionLog::next() {
    ignoringErrors([this] {
        RsSelection.moveNext();
        if (RsSelection.eof())
            RsSelection.moveLast();
    });
}

void SelectionLog::previous() {
    ignoringErrors([this] {
        RsSelection.movePrevious();
        if (RsSelection.bof())
            RsSelection.moveFirst();
    });
}

std::optional<QString> SelectionLog::save(const QString& num, const QString& noms) {
    // A failed start of the change (no current call) shows itself in the update, which is the
    // error reported; so do values refused for want of a started change.
    ignoringErrors([this] { RsSelection.edit(); });
    ignoringErrors([&] {
        RsSelection.setField(commFieldName(CommField::Num), num);
        RsSelection.setField(commFieldName(CommField::Noms), noms);
    });
    try {
        RsSelection.update();
    } catch (const storage::EngineError& error) {
        ignoringErrors([this] { RsSelection.cancelUpdate(); });
        return error.message();
    }
    return std::nullopt;
}

std::optional<QString> SelectionLog::remove() {
    try {
        RsSelection.remove();
    } catch (const storage::EngineError& error) {
        return error.message();
    }
    return std::nullopt;
}

SearchOutcome SelectionLog::search(const SearchKind& kind, const QString& pattern) {
    SearchOutcome outcome;
    try {
        // The lines need no more than the fields up to Dates; the pattern is bound, never
        // spliced. A pattern of asterisks alone finds every call, those whose field has no value
        // too, which LIKE would leave out.
        const QString select =
            QStringLiteral("SELECT %1 FROM %2")
                .arg(common::commFieldNames(CommField::Idx, LastFoundField), common::commTable());
        const bool everyCall =
            !pattern.isEmpty() && pattern.count(QLatin1Char('*')) == pattern.size();
        RsComm = everyCall
                     ? database_->openDynaset(select)
                     : database_->openDynaset(
                           select + QStringLiteral(" WHERE %1 LIKE ?").arg(kind.field), {pattern});
        outcome.found = RsComm.recordCount();
        if (outcome.found != 0) {
            outcome.status = SearchOutcome::Found;
            return outcome;
        }
        RsComm = database_->openTable(common::commTable());
    } catch (const storage::EngineError& error) {
        outcome.status = SearchOutcome::Refused;
        outcome.error = error.message();
        return outcome;
    }
    outcome.status = SearchOutcome::NotFound;
    return outcome;
}

int SelectionLog::fillFound(const SearchKind& kind, CallLines& lines) {
    lines.clear();
    try {
        // As the search read its calls just now: the lines are made from that read as they are
        // drawn, rather than copied.
        if (std::shared_ptr<const storage::OpeningRead> read = RsComm.openingRead()) {
            lines.showRead(std::move(read), kind.lineOfRead);
            lines.endAppend();
            return lines.count();
        }
        for (RsComm.moveFirst(); !RsComm.eof(); RsComm.moveNext()) {
            try {
                const common::Comm call = common::commFromRecord(RsComm, LastFoundField);
                lines.append(call.Idx, kind.line(call));
            } catch (const storage::EngineError& error) {
                // A call deleted meanwhile through another handle is left out.
                if (error.number() != storage::EngineError::NoCurrentRecord)
                    throw;
            }
        }
    } catch (const storage::EngineError&) {
        // The calls read so far stay listed.
    }
    lines.endAppend();
    return lines.count();
}

} // namespace calllog
