/*
 * Holds the three kinds' settings and the plain helpers the group-report window uses. These build
 * the engine's selection formula from the range texts, turn a report's line count into a call
 * count, and split a report file into lines. ReportLines reads the whole file into one malloc'd
 * block and keeps only where each line starts and ends, so a line's UTF-8 is decoded only when the
 * list asks for it.
 */
#include "calllog/GroupReports.h"
#include "common/CommFields.h"
#include "platform/SystemError.h"

#include <QFile>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

namespace calllog {

// The fields follow GroupReportKind in order. The last four booleans are infos, enterPrints,
// countsCentred and labelsSwapped, so the names window alone has the explanation button, and Enter
// prints.
const GroupReportKind GroupNoms{
    "ReportNom",
    QStringLiteral("Ecriture de Groupe de Noms"),
    "Nom_Start",
    "Nom_End",
    QStringLiteral("A*"),
    QStringLiteral("Zz*"),
    QStringLiteral("Début de nom recherché."),
    QStringLiteral("Fin de nom recherché."),
    common::commFieldRef(common::CommField::Noms),
    RangeBlanks::Kept,
    common::commSortField(common::CommField::Noms),
    common::commSortField(common::CommField::Num),
    QStringLiteral("EtatNom.rpt"),
    QStringLiteral("GrpNoms.txt"),
    QStringLiteral("Impression des Noms..."),
    QStringLiteral("Enregistrements trouvés des noms"),
    QStringLiteral("Choix des Noms"),
    QStringLiteral("Ne pas entrer les mêmes Noms"),
    QString(),
    true,
    true,
    true,
    false,
};

// The only kind using NumberRule: blanks are taken off the typed numbers before the formula is
// built. It sorts by number, then by name.
const GroupReportKind GroupNum{
    "ReportNum",
    QStringLiteral("Ecriture de Goupe de Numéros"),
    "Num_Start",
    "Num_End",
    QStringLiteral("00 00 00 00 00"),
    QStringLiteral("99 99 99 99 99"),
    QStringLiteral("Début du numéro recherché."),
    QStringLiteral("Fin du numéro recherché."),
    common::commFieldRef(common::CommField::Num),
    RangeBlanks::NumberRule,
    common::commSortField(common::CommField::Num),
    common::commSortField(common::CommField::Noms),
    QStringLiteral("EtatNum.rpt"),
    QStringLiteral("GrpNum.txt"),
    QStringLiteral("Impression des Numéros..."),
    QStringLiteral("Enregistrements trouvés des numéros"),
    QStringLiteral("Choix des Numéros"),
    QStringLiteral("Ne pas entrer les mêmes Numéros"),
    QString(),
    false,
    true,
    true,
    false,
};

// The only kind with a format hint, with left-aligned counts and swapped count labels, and without
// Enter printing. Its first sort field is written out in the "+{table.field}" form rather than
// taken from commSortField.
const GroupReportKind GroupDates{
    "ReportDate",
    QStringLiteral("Ecriture de Groupe de Dates"),
    "Date_Start",
    "Date_End",
    QStringLiteral("01/01/00"),
    QStringLiteral("31/12/00"),
    QStringLiteral("Début de la date recherchée."),
    QStringLiteral("Fin de la date recherchée."),
    common::commFieldRef(common::CommField::Dates),
    RangeBlanks::Kept,
    // The name in small letters, as this window has always sent it: the engine finds a field
    // whatever the case of its name.
    QStringLiteral("+{%1.%2}")
        .arg(common::commTable(), common::commFieldName(common::CommField::Dates).toLower()),
    common::commSortField(common::CommField::Num),
    QStringLiteral("EtatDate.rpt"),
    QStringLiteral("GrpDates.txt"),
    QStringLiteral("Impression des Dates..."),
    QStringLiteral("Enregistrements trouvés des Dates"),
    QStringLiteral("Choix de périodes"),
    QStringLiteral("Ne pas entrer la même date."),
    QStringLiteral("jj/mm/aa"),
    false,
    false,
    false,
    true,
};

namespace {

// Blanks only, as the user types them; tabs and other spaces stay.
QString withoutLeadingBlanks(const QString& text) {
    // Only U+0020 counts: "  12" becomes "12", while "\t12" is returned unchanged.
    qsizetype first = 0;
    while (first < text.size() && text.at(first) == QLatin1Char(' '))
        ++first;
    return text.mid(first);
}

// Inner blanks stay: " 01 23 " becomes "01 23".
QString withoutBlanksAtEnds(const QString& text) {
    QString trimmed = withoutLeadingBlanks(text);
    while (trimmed.endsWith(QLatin1Char(' ')))
        trimmed.chop(1);
    return trimmed;
}

} // namespace

// O'Neil becomes 'O''Neil'; an empty value becomes ''.
QString formulaLiteral(const QString& value) {
    QString doubled = value;
    doubled.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + doubled + QLatin1Char('\'');
}

// "Z*" is added before the blanks are handled, so NumberRule can only take leading blanks off the
// end value; its trailing blanks now sit before "Z*" and stay. For numbers, " 01 " and " 09 " give
// field in '01' to '09 Z*'.
QString selectionFormula(const GroupReportKind& kind, const QString& start, const QString& end) {
    QString from = start;
    QString to = end + QStringLiteral("Z*");
    if (kind.blanks == RangeBlanks::NumberRule) {
        from = withoutBlanksAtEnds(from);
        to = withoutLeadingBlanks(to);
    }
    return kind.field + QStringLiteral(" in ") + formulaLiteral(from) + QStringLiteral(" to ") +
           formulaLiteral(to);
}

// 8 lines or fewer give 0; 30 lines give 22.
int callsInReport(int lines) {
    return std::max(lines - 8, 0);
}

// A lone line feed is not a line end and stays inside its line.
std::vector<LineSpan> lineSpans(QByteArrayView bytes) {
    const char* const begin = bytes.data();
    const qsizetype size = bytes.size();
    // An empty view may have no bytes at all, which memchr may not be given.
    if (size == 0)
        return {};
    // Counted first, so that a long report fills its array without growing it.
    std::size_t ends = 0;
    // Each search resumes one past the previous carriage return, so ends is the count of carriage
    // returns, and there are at most ends + 1 lines.
    for (const char* at = begin;
         (at = static_cast<const char*>(std::memchr(at, '\r', std::size_t(begin + size - at)))) !=
         nullptr;
         ++at)
        ++ends;
    std::vector<LineSpan> spans;
    spans.reserve(ends + 1);
    qsizetype start = 0;
    // "a\r\nb\rc" (6 bytes) gives {0,1}, {3,4}, {5,6}. A text ending in "\r\n" gives no empty last
    // line, because start then equals size.
    while (start < size) {
        const void* found = std::memchr(begin + start, '\r', std::size_t(size - start));
        const qsizetype end = found ? static_cast<const char*>(found) - begin : size;
        spans.push_back({start, end});
        start = end + 1;
        // Only one line feed after a carriage return is skipped; in "\r\n\n" the second line feed
        // begins the next line.
        if (start < size && begin[start] == '\n')
            ++start;
    }
    return spans;
}

// The reset tells the view before the block and spans go, so it never draws from freed bytes.
void ReportLines::clear() {
    beginResetModel();
    bytes_.reset();
    spans_.clear();
    endResetModel();
}

// clear() comes first, so every failing return below leaves the list empty.
bool ReportLines::read(const QString& path, QString& error) {
    clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = platform::fileErrorReason(file);
        return false;
    }
    const qint64 size = file.size();
    // At least one byte is asked for, so an empty file still gets a block and a null result means
    // only that memory ran out.
    std::unique_ptr<char, Free> bytes(
        static_cast<char*>(std::malloc(std::max<std::size_t>(std::size_t(size), 1))));
    if (!bytes)
        throw std::bad_alloc();
    qint64 read = 0;
    // Reads until size bytes have arrived or a read returns nothing. A file that shrank meanwhile
    // gives fewer bytes, and an error is checked just after.
    while (read < size) {
        const qint64 got = file.read(bytes.get() + read, size - read);
        if (got <= 0)
            break;
        read += got;
    }
    if (file.error() != QFileDevice::NoError) {
        error = platform::fileErrorReason(file);
        return false;
    }
    // Only the bytes actually read are split.
    std::vector<LineSpan> spans = lineSpans(QByteArrayView(bytes.get(), read));
    // An empty or line-less file succeeds with no rows; its block is freed here and bytes_ stays
    // null.
    if (spans.empty())
        return true;
    // Rows 0 to n − 1 are announced before the block and spans move in, and the model is empty
    // after clear(), so the view sees exactly these rows appear.
    beginInsertRows({}, 0, int(spans.size()) - 1);
    bytes_ = std::move(bytes);
    spans_ = std::move(spans);
    endInsertRows();
    return true;
}

// row must be below count(). The text excludes the line's carriage return and line feed.
QString ReportLines::line(int row) const {
    const LineSpan& span = spans_[std::size_t(row)];
    return QString::fromUtf8(bytes_.get() + span.start, span.end - span.start);
}

} // namespace calllog
