// Over 600 lines: the block, its durable append, its reading back, the stop that stores a call
// with its block, and the repair after a crash belong together: they share one file format.

#include "calling/CallReport.h"

#include "common/DayOfCounter.h"
#include "common/ReportTemplate.h"
#include "common/Tariff.h"
#include "platform/SystemError.h"
#include "storage/Database.h"
#include "storage/Paths.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <limits>
#include <optional>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace calling {

// No comma in the notice: read back, the banner stays one item.
const QString ReportBanner =
    QStringLiteral(" CALVORA - Copyright (c) Calvora - Tous droits réservés");
const QString ReportRule = QString(47, QLatin1Char('*'));

namespace {

// Every label is 28 characters wide, so the values line up in one column.
const QString LabelTelephone = QStringLiteral(" Téléphone    ============> ");
const QString LabelDestinataire = QStringLiteral(" Destinataire ============> ");
const QString LabelDate = QStringLiteral(" Date d'appel ============> ");
const QString LabelHeure = QStringLiteral(" Heure d'appel ===========> ");
const QString LabelDuree = QStringLiteral(" Temps de communication ==> ");
const QString LabelLibelle = QStringLiteral(" Libellé =================> ");
const QString CallNumberMark = QStringLiteral(" - Appel n° ");

QString nullIfEmpty(const QString& text) {
    return text.isEmpty() ? QString() : text;
}

} // namespace

QString reportBanner(qint64 idx) {
    return idx > 0 ? ReportBanner + CallNumberMark + QString::number(idx) : ReportBanner;
}

qint64 bannerNumber(QByteArrayView line) {
    const QByteArray start = ReportBanner.toUtf8();
    const QByteArray mark = CallNumberMark.toUtf8();
    while (line.endsWith('\r') || line.endsWith('\n'))
        line.chop(1);
    if (!line.startsWith(start))
        return 0;
    const qsizetype at = line.lastIndexOf(mark);
    if (at < 0)
        return 0;
    const QByteArrayView digits = line.sliced(at + mark.size());
    bool ok = false;
    const qint64 number = digits.toByteArray().toLongLong(&ok);
    return ok && number > 0 && !digits.startsWith('+') ? number : 0;
}

CallReportEntry reportEntryOf(const common::Comm& call) {
    // The day name comes back from "dd/mm/yy"; the calls this program stores are of this
    // century.
    QString day = call.Dates;
    const QStringList parts = call.Dates.split(QLatin1Char('/'));
    if (parts.size() == 3) {
        const QDate date(2000 + parts[2].toInt(), parts[1].toInt(), parts[0].toInt());
        if (date.isValid())
            day = common::dayOfCounter(date).DateDuJour.toUpper();
    }
    QString libelle = NoBandLabel;
    for (common::Tariff band : {common::Tariff::Plein, common::Tariff::Reduit}) {
        if (call.Tarifs == common::tariffWord(band))
            libelle = common::tariffLabel(band);
    }
    return {call.Num, call.Noms, day, call.Heures, call.Durees, libelle};
}

std::optional<common::Comm> callOfBlock(const QStringList& lines, qint64 idx) {
    if (lines.size() != 11 || lines[10] != ReportRule)
        return std::nullopt;
    const std::pair<int, const QString*> labelled[] = {
        {2, &LabelTelephone}, {3, &LabelDestinataire}, {5, &LabelDate},
        {6, &LabelHeure},     {7, &LabelDuree},        {8, &LabelLibelle}};
    QStringList values;
    for (const auto& [line, label] : labelled) {
        if (!lines[line].startsWith(*label))
            return std::nullopt;
        values << lines[line].mid(label->size());
    }
    common::Comm call;
    call.Idx = idx;
    call.Num = nullIfEmpty(values[0]);
    call.Noms = nullIfEmpty(values[1]);
    // "MARDI 03/01/00": the date is what follows the day name.
    call.Dates = nullIfEmpty(values[2].section(QLatin1Char(' '), -1));
    call.Heures = nullIfEmpty(values[3]);
    call.Durees = nullIfEmpty(values[4]);
    for (common::Tariff band : {common::Tariff::Plein, common::Tariff::Reduit}) {
        if (values[5] == common::tariffLabel(band))
            call.Tarifs = common::tariffWord(band);
    }
    return call;
}

QStringList reportBlockLines(const CallReportEntry& entry, qint64 idx) {
    return {
        reportBanner(idx),
        QString(),
        LabelTelephone + common::oneLine(entry.telephone),
        LabelDestinataire + common::oneLine(entry.destinataire),
        QString(),
        LabelDate + common::oneLine(entry.dateAppel),
        LabelHeure + common::oneLine(entry.heureAppel),
        LabelDuree + common::oneLine(entry.duree),
        LabelLibelle + common::oneLine(entry.libelle),
        QString(),
        ReportRule,
    };
}

QByteArray reportBlockBytes(const QStringList& lines) {
    QByteArray bytes;
    for (const QString& line : lines) {
        bytes += line.toUtf8();
        bytes += "\r\n";
    }
    return bytes;
}

bool appendReportBlock(const QString& path, const QStringList& lines, QString* error) {
    const QByteArray bytes = reportBlockBytes(lines);
    const QByteArray name = QFile::encodeName(path);
    const auto fail = [error](int code) {
        if (error)
            *error = platform::systemErrorReason(code);
        return false;
    };
    // Plain descriptors: the block must be on disk (fsync) before the stop goes on.
    const int fd = ::open(name.constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return fail(errno);
    struct stat before {};
    if (::fstat(fd, &before) != 0) {
        const int code = errno;
        ::close(fd);
        return fail(code);
    }
    // A block that cannot be written whole is taken back: the next one must not start after a
    // fragment of it.
    const auto takeBack = [&](int code) {
        if (::ftruncate(fd, before.st_size) == 0)
            ::fsync(fd);
        ::close(fd);
        return fail(code);
    };
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + written, bytes.size() - written);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return takeBack(errno);
        }
        written += n;
    }
    if (::fsync(fd) != 0)
        return takeBack(errno);
    if (::close(fd) != 0)
        return fail(errno);
    return true;
}

CallRecorder::CallRecorder() = default;
CallRecorder::~CallRecorder() = default;

namespace {

QString shownError(const storage::EngineError& failure) {
    return QStringLiteral("Erreur %1 : %2").arg(failure.number()).arg(failure.message());
}

// Adds the call as a new record of the set; the engine numbers it.
void addCall(storage::Recordset& comm, const common::Comm& call) {
    comm.addNew();
    // The call log refuses an empty text: a field with nothing to say (no name after a start
    // without one) is left without a value rather than losing the whole record.
    const std::pair<const char*, QString> fields[] = {
        {"Noms", call.Noms},     {"Num", call.Num},       {"Dates", call.Dates},
        {"Heures", call.Heures}, {"Durees", call.Durees}, {"Tarifs", call.Tarifs}};
    for (const auto& [name, text] : fields) {
        if (!text.isEmpty())
            comm.setField(QLatin1String(name), text);
    }
    comm.update();
}

} // namespace

CallRecorder::Outcome CallRecorder::record(const QString& programFolder, const common::Comm& call,
                                           const CallReportEntry& entry) {
    Outcome outcome;
    std::shared_ptr<storage::Database> database;
    std::optional<storage::WriteTransaction> transaction;
    try {
        // Each call opens its own handle and record set. The previous call's are released only
        // once the new handle is open: closing the file's last handle would checkpoint its
        // journal, and the next opening would have to rebuild the journal's index.
        database = storage::Database::open(storage::callLogPath(programFolder));
        comm_.reset();
        callLog_ = database;
        comm_ = std::make_unique<storage::Recordset>(database->openTable(QStringLiteral("Comm")));
        transaction.emplace(*database);
        addCall(*comm_, call);
        outcome.idx = database->lastAddedKey();
    } catch (const storage::EngineError& failure) {
        outcome.recordError = shownError(failure);
        transaction.reset();
    }
    // The block carries the record's number; the record is committed once the block is on
    // disk, or once it is known that it cannot be written.
    appendReportBlock(storage::reportTextPath(programFolder), reportBlockLines(entry, outcome.idx),
                      &outcome.blockError);
    if (transaction) {
        try {
            transaction->commit();
        } catch (const storage::EngineError& failure) {
            outcome.recordError = shownError(failure);
            outcome.idx = 0;
        }
    }
    return outcome;
}

namespace {

const QByteArray BlockStart = QByteArrayLiteral(" CALVORA - ");

// Where the last whole block of the text ends, after its closing rule; 0 when none.
qsizetype endOfLastBlock(QByteArrayView text) {
    const QByteArray rule = ReportRule.toLatin1() + "\r\n";
    for (qsizetype from = text.size(); from > 0;) {
        const qsizetype at = text.lastIndexOf(rule, from - 1);
        if (at < 0)
            return 0;
        if (at == 0 || text[at - 1] == '\n')
            return at + rule.size();
        from = at;
    }
    return 0;
}

// The last block of the text whose first line carries a record number: where it starts, and
// the number; -1 and 0 when there is none.
std::pair<qsizetype, qint64> lastNumberedBlock(QByteArrayView text) {
    for (qsizetype from = text.size(); from > 0;) {
        const qsizetype at = text.lastIndexOf(BlockStart, from - 1);
        if (at < 0)
            break;
        if (at == 0 || text[at - 1] == '\n') {
            const qsizetype lineEnd = text.indexOf('\n', at);
            const qint64 number =
                bannerNumber(text.sliced(at, (lineEnd < 0 ? text.size() : lineEnd) - at));
            if (number > 0)
                return {at, number};
        }
        from = at;
    }
    return {-1, 0};
}

// The calls stored after Idx last, in order.
QList<common::Comm> callsAfter(storage::Database& database, qint64 last) {
    storage::CursorRequest request;
    request.fields =
        QStringList{QStringLiteral("Idx"),   QStringLiteral("Num"),    QStringLiteral("Noms"),
                    QStringLiteral("Dates"), QStringLiteral("Heures"), QStringLiteral("Durees"),
                    QStringLiteral("Tarifs")};
    request.range = storage::CursorRequest::Range{QStringLiteral("Idx"), last + 1,
                                                  std::numeric_limits<qint64>::max()};
    request.order = QStringList{QStringLiteral("Idx")};
    storage::Cursor cursor = database.openCursor(QStringLiteral("Comm"), request);
    QList<common::Comm> calls;
    const auto text = [&cursor](int field) {
        const QVariant value = cursor.value(field);
        return value.isNull() ? QString() : value.toString();
    };
    while (cursor.next()) {
        common::Comm call;
        call.Idx = cursor.value(0).toLongLong();
        call.Num = text(1);
        call.Noms = text(2);
        call.Dates = text(3);
        call.Heures = text(4);
        call.Durees = text(5);
        call.Tarifs = text(6);
        calls << call;
    }
    return calls;
}

} // namespace

ReportRepair repairCallReport(const QString& programFolder) {
    ReportRepair repair;
    const QString path = storage::reportTextPath(programFolder);
    QFile file(path);
    if (!file.exists())
        return repair;
    if (!file.open(QIODevice::ReadWrite)) {
        repair.error = platform::fileErrorReason(file);
        return repair;
    }
    uchar* mapped = file.size() > 0 ? file.map(0, file.size()) : nullptr;
    if (file.size() > 0 && !mapped) {
        repair.error = platform::fileErrorReason(file);
        return repair;
    }
    const QByteArrayView text(reinterpret_cast<const char*>(mapped), mapped ? file.size() : 0);

    // A block cut short can only be the last one, and its record was never committed.
    const qsizetype end = endOfLastBlock(text);
    const QByteArrayView tail = text.sliced(end);
    const bool cutShort = !tail.isEmpty() && (tail.startsWith(BlockStart) ||
                                              QByteArrayView(BlockStart).startsWith(tail));
    const auto [blockStart, last] = lastNumberedBlock(text.first(end));
    QStringList lastBlock;
    if (last > 0) {
        const QByteArrayView block = text.sliced(blockStart, end - blockStart);
        lastBlock = QString::fromUtf8(block).split(QStringLiteral("\r\n")).mid(0, 11);
    }
    if (mapped)
        file.unmap(mapped);
    if (cutShort) {
        if (!file.resize(end) || ::fsync(file.handle()) != 0) {
            repair.error = platform::fileErrorReason(file);
            return repair;
        }
        repair.fragmentCut = true;
    }
    file.close();
    if (last == 0)
        return repair;

    try {
        auto database = storage::Database::open(storage::callLogPath(programFolder));
        const qint64 given = database->highestKeyGiven(QStringLiteral("Comm"));
        if (last == given + 1) {
            // The stop was cut off between its block and the commit of its record.
            if (const std::optional<common::Comm> call = callOfBlock(lastBlock, last)) {
                // Numbered by the engine, it takes the number its block carries.
                storage::Recordset comm = database->openTable(QStringLiteral("Comm"));
                addCall(comm, *call);
                repair.recordRestored = database->lastAddedKey() == last;
            }
        } else if (last <= given) {
            // Records committed after the last block: their block could not be written.
            for (const common::Comm& call : callsAfter(*database, last)) {
                QString reason;
                if (!appendReportBlock(path, reportBlockLines(reportEntryOf(call), call.Idx),
                                       &reason)) {
                    repair.error = reason;
                    break;
                }
                ++repair.blocksAppended;
            }
        }
    } catch (const storage::EngineError& failure) {
        repair.error = shownError(failure);
    }
    return repair;
}

namespace {

// Windows-1252 from 0x80 to 0x9F; the other bytes are their Latin-1 code points. The five
// undefined bytes keep their C1 code points.
constexpr char16_t Cp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

QString fromWindows1252(QByteArrayView bytes) {
    QString text;
    text.reserve(bytes.size());
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        text += (byte >= 0x80 && byte < 0xA0) ? QChar(Cp1252High[byte - 0x80]) : QChar(byte);
    }
    return text;
}

// The bytes as UTF-8; false when they are not valid UTF-8.
bool fromUtf8(QByteArrayView bytes, QString& text) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    text = utf8.decode(bytes);
    return !utf8.hasError();
}

} // namespace

namespace {

// Where the next byte that ends an item, ends a line or is not ASCII lies, from at on; size
// when there is none. Eight bytes at a time: most of a report file is plain ASCII.
qsizetype nextSpecialByte(const char* data, qsizetype at, qsizetype size) {
    constexpr quint64 Ones = 0x0101010101010101ull;
    constexpr quint64 Highs = 0x8080808080808080ull;
    // A byte of the word equal to c shows as its high bit in hasByte(word, c).
    const auto hasByte = [](quint64 word, unsigned char c) {
        const quint64 x = word ^ (Ones * c);
        return (x - Ones) & ~x & Highs;
    };
    while (at + 8 <= size) {
        quint64 word;
        std::memcpy(&word, data + at, 8);
        if ((word & Highs) | hasByte(word, '\r') | hasByte(word, '\n') | hasByte(word, ','))
            break;
        at += 8;
    }
    while (at < size) {
        const auto c = static_cast<unsigned char>(data[at]);
        if (c >= 0x80 || c == '\r' || c == '\n' || c == ',')
            return at;
        ++at;
    }
    return size;
}

// One line of the text.
struct TextLine {
    qsizetype end = 0;   // where its line end begins
    qsizetype next = 0;  // where the next line begins
    qsizetype items = 1; // one more than its commas
    bool ascii = true;   // nothing but ASCII in it
};

TextLine readLine(const char* data, qsizetype start, qsizetype size) {
    TextLine line;
    qsizetype at = start;
    for (;;) {
        at = nextSpecialByte(data, at, size);
        if (at == size || data[at] == '\r' || data[at] == '\n')
            break;
        if (data[at] == ',')
            ++line.items;
        else
            line.ascii = false;
        ++at;
    }
    line.end = at;
    // One line end: CR LF, LF or a lone CR.
    if (at < size && data[at] == '\r')
        ++at;
    if (at < size && data[at] == '\n')
        ++at;
    line.next = at;
    return line;
}

// Item number k of a line that starts at start, as text: blanks at its start dropped, the
// line's own encoding. Commas and blanks are single bytes in both encodings.
QString lineItem(const char* data, qsizetype start, const TextLine& line, qsizetype k) {
    const QByteArrayView text(data + start, line.end - start);
    qsizetype first = 0;
    for (; k > 0; --k)
        first = text.indexOf(',', first) + 1;
    qsizetype last = text.indexOf(',', first);
    if (last < 0)
        last = text.size();
    while (first < last && text[first] == ' ')
        ++first;
    const QByteArrayView item = text.sliced(first, last - first);
    return line.ascii || text.isValidUtf8() ? QString::fromUtf8(item) : fromWindows1252(item);
}

} // namespace

ReportItems::ReportItems(QByteArray bytes)
    : bytes_(std::move(bytes)) {
    const char* const data = bytes_.constData();
    const qsizetype size = bytes_.size();
    for (qsizetype start = 0, line = 0; start < size; ++line) {
        if (line % LinesPerMark == 0)
            marks_.push_back({start, count_});
        const TextLine read = readLine(data, start, size);
        count_ += read.items;
        start = read.next;
    }
}

QString ReportItems::at(qsizetype i) const {
    // The last mark at or before the item, then line by line.
    const auto mark =
        std::upper_bound(marks_.begin(), marks_.end(), i,
                         [](qsizetype item, const Mark& m) { return item < m.firstItem; }) -
        1;
    const char* const data = bytes_.constData();
    qsizetype first = mark->firstItem;
    for (qsizetype start = mark->lineStart;;) {
        const TextLine line = readLine(data, start, bytes_.size());
        if (i < first + line.items)
            return lineItem(data, start, line, i - first);
        first += line.items;
        start = line.next;
    }
}

void ReportItems::forEach(const std::function<bool(const QString&)>& take) const {
    const char* const data = bytes_.constData();
    for (qsizetype start = 0; start < bytes_.size();) {
        const TextLine line = readLine(data, start, bytes_.size());
        for (qsizetype k = 0; k < line.items; ++k) {
            if (!take(lineItem(data, start, line, k)))
                return;
        }
        start = line.next;
    }
}

QStringList ReportItems::toList() const {
    QStringList items;
    items.reserve(size());
    forEach([&items](const QString& item) {
        items << item;
        return true;
    });
    return items;
}

QStringList reportItems(const QString& text) {
    return ReportItems(text.toUtf8()).toList();
}

QString decodeReportText(const QByteArray& bytes) {
    QString text;
    if (fromUtf8(bytes, text))
        return text;
    // A file begun by an older installation keeps its old lines when new blocks are appended
    // in UTF-8: each line is taken in the encoding it was written in.
    text.clear();
    QString line;
    for (qsizetype start = 0; start < bytes.size();) {
        const qsizetype newline = bytes.indexOf('\n', start);
        const qsizetype end = newline < 0 ? bytes.size() : newline + 1;
        const QByteArrayView piece = QByteArrayView(bytes).sliced(start, end - start);
        text += fromUtf8(piece, line) ? line : fromWindows1252(piece);
        start = end;
    }
    return text;
}

ReportFileItems readReportFile(const QString& path) {
    ReportFileItems result;
    if (!QFileInfo::exists(path)) {
        result.status = ReportFileItems::Missing;
        return result;
    }
    if (QFileInfo(path).isDir()) {
        result.status = ReportFileItems::Unreadable;
        result.error = platform::systemErrorReason(EISDIR);
        return result;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        result.status = ReportFileItems::Unreadable;
        result.error = platform::fileErrorReason(file);
        return result;
    }
    if (file.size() >= qint64(0x7fffffff)) {
        result.status = ReportFileItems::Unreadable;
        result.error = platform::systemErrorReason(EFBIG);
        return result;
    }
    QByteArray bytes(file.size(), Qt::Uninitialized);
    const qint64 read = file.read(bytes.data(), bytes.size());
    bytes.truncate(std::max<qint64>(read, 0));
    if (file.error() != QFileDevice::NoError) {
        result.status = ReportFileItems::Unreadable;
        result.error = platform::fileErrorReason(file);
        return result;
    }
    result.status = ReportFileItems::Read;
    result.items = ReportItems(std::move(bytes));
    return result;
}

} // namespace calling
