#include "common/ReportEngine.h"

#include "common/ReportFormula.h"
#include "common/ReportTemplate.h"
#include "storage/Database.h"
#include "storage/FrenchText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>
#include <QStringDecoder>

#include <sqlite3.h>

#include <algorithm>
#include <memory>
#include <optional>

namespace common {

namespace {

QString shown(const QString& path) {
    return QDir::toNativeSeparators(path);
}

struct Column {
    QString name;
    bool text = false; // text affinity: compared and sorted in the French order
    int pk = 0;        // position in the primary key, 0 when not part of it
};

struct Schema {
    QString table;
    QList<Column> columns;

    const Column* find(const QString& field) const {
        for (const Column& c : columns)
            if (c.name.compare(field, Qt::CaseInsensitive) == 0)
                return &c;
        return nullptr;
    }
};

using Statement = std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)>;

Statement prepare(sqlite3* db, const QString& sql) {
    sqlite3_stmt* stmt = nullptr;
    const QByteArray utf8 = sql.toUtf8();
    if (sqlite3_prepare_v2(db, utf8.constData(), int(utf8.size()), &stmt, nullptr) != SQLITE_OK) {
        sqlite3_finalize(stmt);
        stmt = nullptr;
    }
    return Statement(stmt, &sqlite3_finalize);
}

void bindText(sqlite3_stmt* stmt, int index, const QString& value) {
    const QByteArray utf8 = value.toUtf8();
    sqlite3_bind_text(stmt, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

QString columnText(sqlite3_stmt* stmt, int column) {
    if (sqlite3_column_type(stmt, column) == SQLITE_NULL)
        return {};
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
    return QString::fromUtf8(text, sqlite3_column_bytes(stmt, column));
}

// SQLite's rule for a declared type with text affinity.
bool hasTextAffinity(const QString& declared) {
    const QString type = declared.toUpper();
    if (type.contains(u"INT"))
        return false;
    return type.contains(u"CHAR") || type.contains(u"CLOB") || type.contains(u"TEXT");
}

enum class SchemaRead { Found, NoTable, Failed };

// Finds the table (its name in any case) and its columns.
SchemaRead readSchema(sqlite3* db, const QString& table, Schema& schema) {
    Statement find = prepare(db, QStringLiteral("SELECT name FROM sqlite_master WHERE type = "
                                                "'table' AND name = ?1 COLLATE NOCASE"));
    if (!find)
        return SchemaRead::Failed;
    bindText(find.get(), 1, table);
    const int found = sqlite3_step(find.get());
    if (found == SQLITE_DONE)
        return SchemaRead::NoTable;
    if (found != SQLITE_ROW)
        return SchemaRead::Failed;
    schema.table = columnText(find.get(), 0);

    Statement info =
        prepare(db, QStringLiteral("SELECT name, type, pk FROM pragma_table_info(?1)"));
    if (!info)
        return SchemaRead::Failed;
    bindText(info.get(), 1, schema.table);
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(info.get())) == SQLITE_ROW)
        schema.columns.append(Column{columnText(info.get(), 0),
                                     hasTextAffinity(columnText(info.get(), 1)),
                                     sqlite3_column_int(info.get(), 2)});
    return rc == SQLITE_DONE ? SchemaRead::Found : SchemaRead::Failed;
}

// Why a run stops: the number and the message the caller gets.
struct Failure {
    int number;
    QString message;
};

std::optional<Failure> loadTemplate(const QString& path, std::optional<ReportTemplate>& layout) {
    if (path.isEmpty())
        return Failure{ReportTemplateMissing, QStringLiteral("Aucun modèle d'état n'est indiqué.")};
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) {
        return Failure{ReportTemplateMissing,
                       QStringLiteral("Le modèle d'état \"%1\" est introuvable ou illisible.")
                           .arg(shown(path))};
    }
    QStringDecoder decode(QStringDecoder::Utf8);
    const QString text = decode(file.readAll());
    if (decode.hasError()) {
        return Failure{
            ReportTemplateMalformed,
            QStringLiteral("Le modèle d'état \"%1\" n'est pas un texte UTF-8.").arg(shown(path))};
    }
    QString why;
    layout = parseReportTemplate(text, why);
    if (!layout) {
        return Failure{
            ReportTemplateMalformed,
            QStringLiteral("Le modèle d'état \"%1\" est incorrect, %2.").arg(shown(path), why)};
    }
    return std::nullopt;
}

// What the run reads: the SELECT of an ordered snapshot over the template's table (its detail
// fields, then the range's field, sorted on the sort fields and the primary key) and where the
// range's field stands in it. Every name comes from the file's schema.
struct Reading {
    QString select;
    int rangeField = -1; // the position of the range's field in the select, -1 without a range
    bool rangeIsText = false;
};

std::optional<Failure> readingFor(const Schema& schema, const ReportTemplate& layout,
                                  const QList<FieldRef>& sorts,
                                  const std::optional<SelectionRange>& range, Reading& reading) {
    std::optional<Failure> failure;
    const auto column = [&](const QString& table, const QString& field) -> const Column* {
        if (table.compare(layout.table, Qt::CaseInsensitive) != 0) {
            failure =
                Failure{ReportUnknownTable,
                        QStringLiteral("La table « %1 » n'est pas celle du modèle d'état (« %2 »).")
                            .arg(table, layout.table)};
            return nullptr;
        }
        const Column* found = schema.find(field);
        if (!found) {
            failure = Failure{ReportUnknownField,
                              QStringLiteral("Le champ « %1 » n'existe pas dans la table « %2 ».")
                                  .arg(field, schema.table)};
        }
        return found;
    };

    QStringList selected;
    for (const QString& field : layout.fields()) {
        const Column* c = column(layout.table, field);
        if (!c)
            return failure;
        selected.append(c->name);
    }
    if (range) {
        const Column* c = column(range->ref.table, range->ref.field);
        if (!c)
            return failure;
        reading.rangeField = int(selected.size());
        reading.rangeIsText = c->text;
        selected.append(c->name);
    }
    if (selected.isEmpty())
        selected.append(schema.columns.first().name);

    QStringList order;
    for (const FieldRef& ref : sorts) {
        const Column* c = column(ref.table, ref.field);
        if (!c)
            return failure;
        if (!order.contains(c->name))
            order.append(c->name);
    }
    // Records that tie on the sort fields come in the order of the primary key, so that a
    // report is the same at every run.
    QList<const Column*> key;
    for (const Column& c : schema.columns)
        if (c.pk > 0)
            key.append(&c);
    std::sort(key.begin(), key.end(),
              [](const Column* a, const Column* b) { return a->pk < b->pk; });
    for (const Column* c : key)
        if (!order.contains(c->name))
            order.append(c->name);
    // The engine sorts on four fields at most; ties beyond them are rare enough.
    order = order.mid(0, 4);

    reading.select = QStringLiteral("SELECT %1 FROM %2").arg(selected.join(u", "), schema.table);
    if (!order.isEmpty())
        reading.select += QStringLiteral(" ORDER BY ") + order.join(u", ");
    return std::nullopt;
}

// Whether a record's value lies in the range, both ends included, as the engine compares: texts
// in the French order regardless of case, numbers as numbers (a text bound that is no number
// comes after every number); a field without value lies nowhere.
class RangeTest {
public:
    RangeTest(const SelectionRange& range, bool text)
        : range_(range)
        , text_(text) {
        startNumber_ = range.start.toDouble(&startIsNumber_);
        endNumber_ = range.end.toDouble(&endIsNumber_);
    }

    bool admits(const QVariant& value) {
        if (value.isNull())
            return false;
        if (!text_) {
            const double number = value.toDouble();
            return startIsNumber_ && number >= startNumber_ &&
                   (!endIsNumber_ || number <= endNumber_);
        }
        // Few distinct values in a call log: each is compared once.
        const QString text = value.toString();
        const auto known = verdicts_.constFind(text);
        if (known != verdicts_.constEnd())
            return *known;
        const bool in = storage::french::compare(text, range_.start) >= 0 &&
                        storage::french::compare(text, range_.end) <= 0;
        verdicts_.insert(text, in);
        return in;
    }

private:
    const SelectionRange& range_;
    bool text_;
    bool startIsNumber_ = false;
    bool endIsNumber_ = false;
    double startNumber_ = 0;
    double endNumber_ = 0;
    QHash<QString, bool> verdicts_;
};

} // namespace

ReportEngine::ReportEngine(QObject* parent)
    : QObject(parent) {}

void ReportEngine::setSortField(int index, const QString& text) {
    if (text.isEmpty())
        sortFields_.remove(index);
    else
        sortFields_.insert(index, text);
}

void ReportEngine::setDataFile(int index, const QString& path) {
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

int ReportEngine::fail(int number, const QString& message) {
    errorNumber_ = number;
    errorMessage_ = message;
    return number;
}

int ReportEngine::setAction(int action) {
    if (action != 1) {
        return fail(ReportUnsupportedSetting,
                    QStringLiteral("L'action %1 n'est pas prise en charge : seule l'action 1 "
                                   "lance l'impression.")
                        .arg(action));
    }
    return run();
}

int ReportEngine::run() {
    errorNumber_ = ReportOk;
    errorMessage_.clear();
    const auto stop = [this](const Failure& f) {
        return fail(f.number, f.message);
    };

    if (destination_ != ToFile || printFileType_ != TextFile) {
        return fail(ReportUnsupportedSetting,
                    QStringLiteral("Seule l'impression dans un fichier texte est prise en charge "
                                   "(destination %1 et type %2 au lieu de 2 et 2).")
                        .arg(destination_)
                        .arg(printFileType_));
    }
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
                        .arg(shown(dataFile), e.message()));
    }
    sqlite3* db = database->handle();
    Schema schema;
    const SchemaRead read = readSchema(db, layout->table, schema);
    if (read == SchemaRead::Failed) {
        return fail(ReportDatabaseUnavailable,
                    QStringLiteral("La base de données \"%1\" ne peut pas être lue : %2")
                        .arg(shown(dataFile), QString::fromUtf8(sqlite3_errmsg(db))));
    }
    if (read == SchemaRead::NoTable) {
        return fail(ReportUnknownTable,
                    QStringLiteral("La table « %1 » n'existe pas dans la base de données \"%2\".")
                        .arg(layout->table, shown(dataFile)));
    }
    Reading reading;
    if (const auto failure = readingFor(schema, *layout, sortRefs, formula.range, reading))
        return stop(*failure);
    const auto readFailed = [&](const storage::EngineError& e) {
        return fail(ReportReadFailed, QStringLiteral("La lecture de la table « %1 » a échoué : %2")
                                          .arg(schema.table, e.message()));
    };
    // The engine's own ordered set: it ranks each distinct value once rather than compare texts
    // at every step of a sort.
    storage::Recordset records;
    try {
        records = database->openSnapshot(reading.select);
    } catch (const storage::EngineError& e) {
        return readFailed(e);
    }
    std::optional<RangeTest> inRange;
    if (formula.range)
        inRange.emplace(*formula.range, reading.rangeIsText);

    // The output, written whole or not at all.
    if (printFile_.isEmpty())
        return fail(ReportOutputNotWritten,
                    QStringLiteral("Aucun fichier de sortie n'est indiqué."));
    QSaveFile out(printFile_);
    const auto outputFailed = [&] {
        return fail(ReportOutputNotWritten,
                    QStringLiteral("Le fichier de sortie \"%1\" ne peut pas être écrit : %2")
                        .arg(shown(printFile_), out.errorString()));
    };
    if (!out.open(QIODevice::WriteOnly))
        return outputFailed();
    const auto writeLine = [&out](const QString& line) {
        out.write(line.toUtf8());
        out.write("\r\n");
    };

    for (const QString& line : std::as_const(layout->header))
        writeLine(line);
    const int fieldCount = int(layout->fields().size());
    QStringList values;
    try {
        for (; !records.eof(); records.moveNext()) {
            try {
                if (inRange && !inRange->admits(records.field(reading.rangeField)))
                    continue;
                values.clear();
                for (int i = 0; i < fieldCount; ++i) {
                    const QVariant value = records.field(i);
                    values.append(value.isNull() ? QString() : value.toString());
                }
            } catch (const storage::EngineError& e) {
                // Deleted through another handle since the set was opened: not reported.
                if (e.number() == storage::EngineError::NoCurrentRecord)
                    continue;
                throw;
            }
            writeLine(layOutDetail(layout->detail, values));
        }
    } catch (const storage::EngineError& e) {
        out.cancelWriting();
        return readFailed(e);
    }
    for (const QString& line : std::as_const(layout->footer))
        writeLine(line);
    if (!out.commit())
        return outputFailed();
    return ReportOk;
}

} // namespace common
