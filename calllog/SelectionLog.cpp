#include "calllog/SelectionLog.h"

#include "calllog/CallLines.h"
#include "common/MessageText.h"
#include "storage/Paths.h"

#include <QDir>

namespace calllog {

namespace {

const QString NavigationSelect =
    QStringLiteral("SELECT * FROM Comm ORDER BY Num ASC,Idx ASC,Noms ASC");
const QString LineSelect = QStringLiteral("SELECT * FROM Comm WHERE Idx = ?");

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

// selectionLine() of the record at that place of the navigation set's opening read (SELECT *:
// Num and Noms are its second and third fields, Idx its key).
QString selectionLineOfRead(const storage::OpeningRead& read, int position) {
    constexpr int NumField = 1;
    constexpr int NomsField = 2;
    return QString::fromUtf8(read.fieldUtf8(position, NumField)) + QStringLiteral("   ( Idx=") +
           QString::number(read.key(position)) + QStringLiteral(") --> ") +
           QString::fromUtf8(read.fieldUtf8(position, NomsField));
}

template <typename Move> void ignoringErrors(Move move) {
    try {
        move();
    } catch (const storage::EngineError&) {
    }
}

} // namespace

QString selectionLine(const common::Comm& call) {
    return call.Num + QStringLiteral("   ( Idx=") + QString::number(call.Idx) +
           QStringLiteral(") --> ") + call.Noms;
}

QStringList boxTexts(const common::Comm& call) {
    return {QString::number(call.Idx),
            call.Num,
            call.Noms,
            call.Dates,
            call.Heures,
            call.Durees,
            call.Tarifs};
}

const std::array<SearchKind, 3> Searches{{
    {"cmdNoms", QStringLiteral("Rechercher par &Nom"),
     QStringLiteral("Tapez une partie du NOM recherché"), QStringLiteral("Noms"), &nameLine},
    {"cmdNum", QStringLiteral("Rechercher par Numér&o"),
     QStringLiteral("Tapez une partie du NUMERO recherché"), QStringLiteral("Num"), &numberLine},
    {"cmdDates", QStringLiteral("Rechercher par D&ate"),
     QStringLiteral("Tapez une partie de DATE recherchée"), QStringLiteral("Dates"), &dateLine},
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
    try {
        return RsSelection.isOpen() ? RsSelection.recordCount() : 0;
    } catch (const storage::EngineError&) {
        return 0;
    }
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
            const common::Comm call = common::commFromRecord(RsSelection, 3);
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
    // A failed start of the change shows itself in the update, which is the error reported.
    ignoringErrors([this] { RsSelection.edit(); });
    ignoringErrors([&] {
        RsSelection.setField(QStringLiteral("Num"), num);
        RsSelection.setField(QStringLiteral("Noms"), noms);
    });
    try {
        RsSelection.update();
    } catch (const storage::EngineError& error) {
        ignoringErrors([this] { RsSelection.cancelUpdate(); });
        return error.message();
    }
    return std::nullopt;
}

void SelectionLog::remove() {
    ignoringErrors([this] { RsSelection.remove(); });
}

SearchOutcome SelectionLog::search(const SearchKind& kind, const QString& pattern) {
    SearchOutcome outcome;
    try {
        // The lines need no more than these four fields; the pattern is bound, never spliced.
        RsComm = database_->openDynaset(
            QStringLiteral("SELECT Idx, Num, Noms, Dates FROM Comm WHERE %1 LIKE ?")
                .arg(kind.field),
            {pattern});
        outcome.found = RsComm.recordCount();
        if (outcome.found != 0) {
            outcome.status = SearchOutcome::Found;
            return outcome;
        }
        RsComm = database_->openTable(QStringLiteral("Comm"));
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
        for (RsComm.moveFirst(); !RsComm.eof(); RsComm.moveNext()) {
            try {
                const common::Comm call = common::commFromRecord(RsComm, 4);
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
