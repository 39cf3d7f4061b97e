/*
 * Carries out a report run. The settings stored by the setters are checked, the template is loaded
 * and parsed, and the sort fields and selection formula are parsed. The database and table are
 * then opened and a cursor request is built. Each record is laid out into the print file between
 * the template's header and footer lines. Every failure records a number and a French message
 * through fail and returns that number, so lastErrorNumber and lastErrorMessage describe the
 * latest run. Output goes through platform::WholeFile and is committed only after the footer.
 */
#include "common/ReportEngine.h"

#include "common/ReportFormula.h"
#include "common/ReportTemplate.h"
#include "platform/SystemError.h"
#include "platform/WholeFile.h"
#include "storage/Database.h"
#include "storage/Paths.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <memory>
#include <optional>

namespace common {

namespace {

using storage::shownPath;

// Why a run stops: the number and the message the caller gets.
struct Failure {
    int number;
    QString message;
};

// layout is set only once the text has been read and decoded; returns nothing on success, or the
// failure to report.
std::optional<Failure> loadTemplate(const QString& path, std::optional<ReportTemplate>& layout) {
    if (path.isEmpty())
        return Failure{ReportTemplateMissing, QStringLiteral("Aucun modèle d'état n'est indiqué.")};
    QFile file(path);
    // The isFile test rejects a folder or a missing path before any read is tried.
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) {
        return Failure{ReportTemplateMissing,
                       QStringLiteral("Le modèle d'état \"%1\" est introuvable ou illisible.")
                           .arg(shownPath(path))};
    }
    QStringDecoder decode(QStringDecoder::Utf8);
    const QString text = decode(file.readAll());
    // Any invalid UTF-8 sequence rejects the whole template rather than being replaced.
    if (decode.hasError()) {
        return Failure{ReportTemplateMalformed,
                       QStringLiteral("Le modèle d'état \"%1\" n'est pas un texte UTF-8.")
                           .arg(shownPath(path))};
    }
    QString why;
    // The parser fills why with the reason, which is put into the message when it returns nothing.
    layout = parseReportTemplate(text, why);
    if (!layout) {
        return Failure{
            ReportTemplateMalformed,
            QStringLiteral("Le modèle d'état \"%1\" est incorrect, %2.").arg(shownPath(path), why)};
    }
    return std::nullopt;
}

// What the run reads: the template's detail fields, the records in the range, in the order of
// the sort fields. Every name is checked against the file's schema and written as the file
// writes it.
std::optional<Failure> cursorRequest(const storage::TableSchema& table,
                                     const ReportTemplate& layout, const QList<FieldRef>& sorts,
                                     const std::optional<SelectionRange>& range,
                                     storage::CursorRequest& request) {
    // The lambda can only return a name or null, so the reason for a null travels out through this
    // variable.
    std::optional<Failure> failure;
    const auto field = [&](const QString& tableName, const QString& name) -> const QString* {
        // Table names compare case-insensitively; detail fields, the range field and sort fields
        // must all name the template's own table.
        if (tableName.compare(layout.table, Qt::CaseInsensitive) != 0) {
            failure =
                Failure{ReportUnknownTable,
                        QStringLiteral("La table « %1 » n'est pas celle du modèle d'état (« %2 »).")
                            .arg(tableName, layout.table)};
            return nullptr;
        }
        const int position = table.find(name);
        if (position < 0) {
            failure = Failure{ReportUnknownField,
                              QStringLiteral("Le champ « %1 » n'existe pas dans la table « %2 ».")
                                  .arg(name, table.name)};
            return nullptr;
        }
        // Points into the schema that run keeps alive for the whole run; the schema's spelling is
        // what goes into the request.
        return &table.fields[std::size_t(position)].name;
    };

    for (const QString& name : layout.fields()) {
        const QString* found = field(layout.table, name);
        if (!found)
            return failure;
        // Detail fields keep the template's order, which is the order of the values later given to
        // layOutDetail.
        request.fields.append(*found);
    }
    if (range) {
        const QString* found = field(range->ref.table, range->ref.field);
        if (!found)
            return failure;
        // The range's bounds are passed on as the formula gave them.
        request.range = storage::CursorRequest::Range{*found, range->start, range->end};
    }
    // Records that tie on the sort fields come in the order of their keys, so that a report is
    // the same at every run.
    for (const FieldRef& ref : sorts) {
        const QString* found = field(ref.table, ref.field);
        if (!found)
            return failure;
        request.order.append(*found);
    }
    return std::nullopt;
}

} // namespace

ReportEngine::ReportEngine(QObject* parent)
    : QObject(parent) {}

// QMap keeps the indexes sorted, so setting index 2 and then 0 still sorts first on index 0's
// field.
void ReportEngine::setSortField(int index, const QString& text) {
    if (text.isEmpty())
        sortFields_.remove(index);
    else
        sortFields_.insert(index, text);
}

void ReportEngine::setDataFile(int index, const QString& path) {
    // Any index is stored; run refuses the report if any index other than 0 was set.
    dataFiles_.insert(index, path);
}

void ReportEngine::setReportFileName(const QString& path) {
    reportFile_ = path;
}

void ReportEngine::setPrintFileName(const QString& path) {
    printFile_ = path;
}

void ReportEngine::setDestination(int destination) {
    destination_ = destination;
}

void ReportEngine::setPrintFileType(int type) {
    printFileType_ = type;
}

void ReportEngine::setSelectionFormula(const QString& formula) {
    formula_ = formula;
}

// Returning the number lets each check end with return fail(...).
int ReportEngine::fail(int number, const QString& message) {
    errorNumber_ = number;
    errorMessage_ = message;
    return number;
}

int ReportEngine::setAction(int action) {
    // Refused before run, so the previous run's result is replaced by this error.
    if (action != 1) {
        return fail(ReportUnsupportedSetting,
                    QStringLiteral("L'action %1 n'est pas prise en charge : seule l'action 1 "
                                   "lance l'impression.")
                        .arg(action));
    }
    return run();
}

int ReportEngine::run() {
    // Cleared first, so a successful run leaves no message from an earlier failure.
    errorNumber_ = ReportOk;
    errorMessage_.clear();
    const auto stop = [this](const Failure& f) {
        return fail(f.number, f.message);
    };

    // The output settings are checked before any file is touched.
    if (destination_ != ToFile || printFileType_ != TextFile) {
        return fail(ReportUnsupportedSetting,
                    QStringLiteral("Seule l'impression dans un fichier texte est prise en charge "
                                   "(destination %1 et type %2 au lieu de 2 et 2).")
                        .arg(destination_)
                        .arg(printFileType_));
    }
    // A path set under any index other than 0 stops the run, even though only index 0 would be
    // read.
    for (int index : dataFiles_.keys()) {
        if (index != 0) {
            return fail(ReportUnsupportedSetting,
                        QStringLiteral("Seul le fichier de données 0 est lu (fichier %1 indiqué).")
                            .arg(index));
        }
    }

    std::optional<ReportTemplate> layout;
    if (const auto failure = loadTemplate(reportFile_, layout))
        return stop(*failure);

    QList<FieldRef> sortRefs;
    // Parsed in index order; the first that cannot be read stops the run and names its text.
    for (const QString& text : std::as_const(sortFields_)) {
        const auto ref = parseSortField(text);
        if (!ref) {
            return fail(ReportSortFieldNotUnderstood,
                        QStringLiteral("Le champ de tri « %1 » n'est pas compris (forme attendue : "
                                       "+{Table.Champ}).")
                            .arg(text));
        }
        sortRefs.append(*ref);
    }
    const ParsedFormula formula = parseSelectionFormula(formula_);
    if (!formula.ok)
        return fail(ReportFormulaNotUnderstood, formula.error);

    // The database and the names it holds.
    const QString dataFile = dataFiles_.value(0);
    // value(0) is empty when index 0 was never set, and that case is reported as no database.
    if (dataFile.isEmpty()) {
        return fail(ReportDatabaseUnavailable,
                    QStringLiteral("Aucune base de données n'est indiquée."));
    }
    std::shared_ptr<storage::Database> database;
    try {
        database = storage::Database::open(dataFile);
    } catch (const storage::EngineError& e) {
        return fail(ReportDatabaseUnavailable,
                    QStringLiteral("La base de données \"%1\" ne peut pas être ouverte : %2")
                        .arg(shownPath(dataFile), e.message()));
    }
    std::shared_ptr<const storage::TableSchema> table;
    try {
        table = database->tableSchema(layout->table);
    } catch (const storage::EngineError& e) {
        return fail(ReportDatabaseUnavailable,
                    QStringLiteral("La base de données \"%1\" ne peut pas être lue : %2")
                        .arg(shownPath(dataFile), e.message()));
    }
    // A null schema means the table does not exist, which is told apart from the engine error of
    // an unreadable database.
    if (!table) {
        return fail(ReportUnknownTable,
                    QStringLiteral("La table « %1 » n'existe pas dans la base de données \"%2\".")
                        .arg(layout->table, shownPath(dataFile)));
    }
    storage::CursorRequest request;
    if (const auto failure = cursorRequest(*table, *layout, sortRefs, formula.range, request))
        return stop(*failure);
    storage::Cursor records;
    try {
        // Opened on the schema's spelling of the table name.
        records = database->openCursor(table->name, request);
    } catch (const storage::EngineError& e) {
        return fail(ReportReadFailed, QStringLiteral("La lecture de la table « %1 » a échoué : %2")
                                          .arg(table->name, e.message()));
    }

    // The output, written whole or not at all.
    if (printFile_.isEmpty())
        return fail(ReportOutputNotWritten,
                    QStringLiteral("Aucun fichier de sortie n'est indiqué."));
    platform::WholeFile out(printFile_);
    const auto outputFailed = [&] {
        return fail(ReportOutputNotWritten,
                    QStringLiteral("Le fichier de sortie \"%1\" ne peut pas être écrit : %2")
                        .arg(shownPath(printFile_), out.failureReason()));
    };
    // An output that cannot be opened is reported with WholeFile's reason, like a failed commit.
    if (!out.open())
        return outputFailed();
    // Header and footer lines are written as UTF-8 ending in CR LF, like the detail lines.
    const auto writeLine = [&out](const QString& line) {
        out.write(line.toUtf8());
        out.write("\r\n");
    };

    for (const QString& line : std::as_const(layout->header))
        writeLine(line);
    const int fieldCount = records.fieldCount();
    // One slot per cursor field, refilled from the current record before each line is laid out.
    QList<QByteArrayView> values(fieldCount);
    QByteArray line;
    while (records.next()) {
        for (int i = 0; i < fieldCount; ++i)
            values[i] = records.utf8(i);
        layOutDetail(layout->detail, values, line);
        // Each detail line ends in CR LF after layOutDetail has filled it.
        line += "\r\n";
        out.write(line);
    }
    for (const QString& line : std::as_const(layout->footer))
        writeLine(line);
    // The file is committed only after the footer; a failed commit is reported with its reason.
    if (!out.commit())
        return outputFailed();
    // Only reached with every record and the footer written, so the error number stays ReportOk.
    return ReportOk;
}

} // namespace common
