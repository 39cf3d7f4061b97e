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
// The list's fields, in the navigation set's order.
const QString ListSelect =
    QStringLiteral("SELECT %1 FROM %2 ORDER BY %3")
        .arg(common::commFieldNames(CommField::Idx, CommField::Noms), common::commTable(),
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

// selectionLine() of the record at that place of the list's read (Idx, Num and Noms at their
// own positions).
QString selectionLineOfRead(const storage::KeptRecords& read, int position) {
    return selectionLine(common::commFromRead(read, position, CommField::Noms));
}

// The line of a found call, from the search's read (fields Idx to Dates).
template <QString (*line)(const common::Comm&)>
QString foundLineOfRead(const storage::KeptRecords& read, int position) {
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
        // One ordered read gives both the list and the navigation set, in the same order.
        std::shared_ptr<const storage::KeptRecords> listed = database->readKept(ListSelect);
        RsSelection = database->openDynaset(NavigationSelect, *listed);
        listed_ = std::move(listed);
        database_ = std::move(database);
    } catch (const storage::EngineError& error) {
        close();
        return failure(error);
    }
    return {};
}

void SelectionLog::close() {
    listed_.reset();
    found_.reset();
    RsComm.close();
    RsSelection.close();
    database_.reset();
}

int SelectionLog::count() const {
    // A dynaset's count is the number of keys its opening fetched: it reads nothing and cannot
    // fail once the set is open.
    return RsSelection.isOpen() ? RsSelection.recordCount() : 0;
}

int SelectionLog::fillLines(CallLines& lines) {
    // The lines show the calls as the opening read found them; the list holds them from now on.
    if (!listed_)
        return 0;
    lines.showRead(std::move(listed_), &selectionLineOfRead);
    lines.endAppend();
    return lines.count();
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
    found_.reset();
    try {
        // The lines need no more than the fields up to Dates; the pattern is bound, never
        // spliced. A pattern of asterisks alone finds every call, those whose field has no value
        // too, which LIKE would leave out.
        const QString select =
            QStringLiteral("SELECT %1 FROM %2")
                .arg(common::commFieldNames(CommField::Idx, LastFoundField), common::commTable());
        const bool everyCall =
            !pattern.isEmpty() && pattern.count(QLatin1Char('*')) == pattern.size();
        std::shared_ptr<const storage::KeptRecords> found =
            everyCall ? database_->readKept(select)
                      : database_->readKept(
                            select + QStringLiteral(" WHERE %1 LIKE ?").arg(kind.field), {pattern});
        outcome.found = found->count();
        if (outcome.found != 0) {
            found_ = std::move(found);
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
    // The lines show the calls as the search found them, each made only when it is drawn.
    if (found_)
        lines.showRead(std::move(found_), kind.lineOfRead);
    lines.endAppend();
    return lines.count();
}

} // namespace calllog
