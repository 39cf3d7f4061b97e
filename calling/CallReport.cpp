// The block's format and its reading back. Storing calls and the repair of the pair are
// CallStore.h.

#include "calling/CallReport.h"

#include "common/DayOfCounter.h"
#include "common/ReportTemplate.h"
#include "common/Tariff.h"
#include "platform/SystemError.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <optional>
#include <tuple>
#include <utility>

// Line ends are found 16 bytes at a time where the processor has SSE2, by a plain loop
// elsewhere; CALVORA_PLAIN_BYTE_SCAN builds the plain loop anyway, for the tests to read it.
#if defined(__SSE2__) && !defined(CALVORA_PLAIN_BYTE_SCAN)
#define CALVORA_SSE2_BYTE_SCAN
#include <emmintrin.h>
#endif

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

QByteArray numberedBannerStart() {
    return (ReportBanner + CallNumberMark).toUtf8();
}

qint64 bannerNumber(QByteArrayView line) {
    const QByteArray start = ReportBanner.toUtf8();
    const QByteArray mark = CallNumberMark.toUtf8();
    while (line.endsWith('\r') || line.endsWith('\n'))
        line.chop(1);
    // The line is at least as long as the banner, longer than the mark: Qt 6.4's lastIndexOf
    // reads before the text when what it looks for is longer than the text.
    if (!line.startsWith(start) || line.size() < mark.size())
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
    using common::CommField;
    // Each labelled line and the field whose value it shows.
    const std::tuple<int, const QString*, CommField> labelled[] = {
        {2, &LabelTelephone, CommField::Num}, {3, &LabelDestinataire, CommField::Noms},
        {5, &LabelDate, CommField::Dates},    {6, &LabelHeure, CommField::Heures},
        {7, &LabelDuree, CommField::Durees},  {8, &LabelLibelle, CommField::Tarifs}};
    common::Comm call;
    call.Idx = idx;
    for (const auto& [line, label, field] : labelled) {
        if (!lines[line].startsWith(*label))
            return std::nullopt;
        call.*common::CommTexts[field] = nullIfEmpty(lines[line].mid(label->size()));
    }
    // "MARDI 03/01/00": the date is what follows the day name.
    call.Dates = nullIfEmpty(call.Dates.section(QLatin1Char(' '), -1));
    // The band as shown gives the tariff word.
    const QString libelle = std::exchange(call.Tarifs, QString());
    for (common::Tariff band : {common::Tariff::Plein, common::Tariff::Reduit}) {
        if (libelle == common::tariffLabel(band))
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
    Scan scan;
    markLines(bytes_.constData(), bytes_.size(), scan);
    count_ = lines_ + scan.commas;
}

namespace {

// The bytes of 64 that are CR, LF and commas, one bit each, the first byte as the lowest bit.
struct ByteMasks {
    quint64 cr = 0;
    quint64 lf = 0;
    quint64 commas = 0;
};

ByteMasks masksOf64(const char* data) {
    ByteMasks masks;
#if defined(CALVORA_SSE2_BYTE_SCAN)
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i comma = _mm_set1_epi8(',');
    for (int k = 0; k < 4; ++k) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + 16 * k));
        const auto mask = [&bytes](__m128i c) {
            return quint64(quint16(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, c))));
        };
        masks.cr |= mask(cr) << (16 * k);
        masks.lf |= mask(lf) << (16 * k);
        masks.commas |= mask(comma) << (16 * k);
    }
#else
    for (int i = 0; i < 64; ++i) {
        masks.cr |= quint64(data[i] == '\r') << i;
        masks.lf |= quint64(data[i] == '\n') << i;
        masks.commas |= quint64(data[i] == ',') << i;
    }
#endif
    return masks;
}

// The bits set in a word. std::popcount calls a library function unless the build assumes a
// processor that counts them itself; this is a few instructions in place.
int bitCount(quint64 bits) {
    bits -= (bits >> 1) & 0x5555555555555555ull;
    bits = (bits & 0x3333333333333333ull) + ((bits >> 2) & 0x3333333333333333ull);
    bits = (bits + (bits >> 4)) & 0x0f0f0f0f0f0f0f0full;
    return int((bits * 0x0101010101010101ull) >> 56);
}

} // namespace

void ReportItems::markBlock(const char* data, int size, Scan& scan) {
    // A line starts after an LF, and after a CR that no LF follows (the LF ends the line with
    // it); not at the end of the text.
    const ByteMasks masks = masksOf64(data);
    const quint64 read = size == 64 ? ~quint64(0) : (quint64(1) << size) - 1;
    const quint64 starts = ((masks.lf << 1) | quint64(scan.afterLf) |
                            (((masks.cr << 1) | quint64(scan.afterCr)) & ~masks.lf)) &
                           read;
    const int count = bitCount(starts);
    // Only a line whose number is a multiple of LinesPerMark needs its place.
    const qsizetype nextMark = (lines_ + LinesPerMark - 1) / LinesPerMark * LinesPerMark;
    if (nextMark < lines_ + count) {
        for (quint64 rest = starts; rest != 0; rest &= rest - 1) {
            const int at = std::countr_zero(rest);
            if (lines_ % LinesPerMark == 0) {
                const quint64 before = (quint64(1) << at) - 1;
                const qsizetype commas = scan.commas + bitCount(masks.commas & before);
                marks_.push_back({size_ + at, lines_ + commas});
            }
            ++lines_;
        }
    } else {
        lines_ += count;
    }
    scan.commas += bitCount(masks.commas);
    scan.afterCr = (masks.cr >> (size - 1)) & 1;
    scan.afterLf = (masks.lf >> (size - 1)) & 1;
    size_ += size;
}

void ReportItems::markLines(const char* data, qsizetype size, Scan& scan) {
    qsizetype at = 0;
    for (; at + 64 <= size; at += 64)
        markBlock(data + at, 64, scan);
    if (at < size) {
        char tail[64] = {};
        std::memcpy(tail, data + at, std::size_t(size - at));
        markBlock(tail, int(size - at), scan);
    }
}

bool ReportItems::readFile(QFile& file) {
    *this = ReportItems();
    path_ = file.fileName();
    // A megabyte at a time, the same buffer for every piece.
    QByteArray piece(qsizetype(1) << 20, Qt::Uninitialized);
    Scan scan;
    for (;;) {
        const qint64 read = file.read(piece.data(), piece.size());
        if (read < 0) {
            *this = ReportItems();
            return false;
        }
        if (read == 0)
            break;
        markLines(piece.constData(), read, scan);
    }
    count_ = lines_ + scan.commas;
    return true;
}

QByteArray ReportItems::bytesOfMarks(std::size_t m, std::size_t end) const {
    const qsizetype from = marks_[m].lineStart;
    const qsizetype to = end < marks_.size() ? marks_[end].lineStart : size_;
    if (path_.isEmpty())
        return QByteArray::fromRawData(bytes_.constData() + from, to - from);
    QFile file(path_);
    if (!file.open(QIODevice::ReadOnly) || !file.seek(from))
        return {};
    return file.read(to - from);
}

QString ReportItems::at(qsizetype i) const {
    // The last mark at or before the item, then line by line.
    const auto mark =
        std::upper_bound(marks_.begin(), marks_.end(), i,
                         [](qsizetype item, const Mark& m) { return item < m.firstItem; }) -
        1;
    const auto m = std::size_t(mark - marks_.begin());
    if (m != cachedMark_) {
        cached_ = bytesOfMarks(m, m + 1);
        cachedMark_ = m;
    }
    const char* const data = cached_.constData();
    qsizetype first = mark->firstItem;
    for (qsizetype start = 0; start < cached_.size();) {
        const TextLine line = readLine(data, start, cached_.size());
        if (i < first + line.items)
            return lineItem(data, start, line, i - first);
        first += line.items;
        start = line.next;
    }
    return QString(); // the file was cut short since
}

void ReportItems::forEach(const std::function<bool(const QString&)>& take) const {
    // A megabyte or so of lines at a time.
    constexpr qsizetype Piece = qsizetype(1) << 20;
    for (std::size_t m = 0; m < marks_.size();) {
        std::size_t end = m + 1;
        while (end < marks_.size() && marks_[end].lineStart - marks_[m].lineStart < Piece)
            ++end;
        const QByteArray bytes = bytesOfMarks(m, end);
        const qsizetype items =
            (end < marks_.size() ? marks_[end].firstItem : count_) - marks_[m].firstItem;
        const char* const data = bytes.constData();
        qsizetype given = 0;
        for (qsizetype start = 0; start < bytes.size() && given < items;) {
            const TextLine line = readLine(data, start, bytes.size());
            for (qsizetype k = 0; k < line.items; ++k, ++given) {
                if (!take(lineItem(data, start, line, k)))
                    return;
            }
            start = line.next;
        }
        m = end;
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
    if (!result.items.readFile(file)) {
        result.status = ReportFileItems::Unreadable;
        result.error = platform::fileErrorReason(file);
        return result;
    }
    result.status = ReportFileItems::Read;
    return result;
}

} // namespace calling
