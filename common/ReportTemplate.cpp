/*
 * Reads a report template, a list of keyword lines, and lays out its detail line for each record.
 * parseReportTemplate checks the order of the lines: one table, headers before the single detail
 * line, footers after it. parseDetail then splits the detail line into fixed-text and field
 * segments, with readField reading each field's name, alignment and width. At output time,
 * layOutDetail pads each value to its column in UTF-8 and replaces control characters and
 * separators with blanks, so each record stays on one line. Widths are counted in UTF-16 units, so
 * both layOutDetail overloads give the same line.
 */
#include "common/ReportTemplate.h"

#include <QRegularExpression>

#include <cstring>

namespace common {

namespace {

// Caps a column's width, so an accepted width is from 1 to 500.
constexpr int MaxWidth = 500;

bool isNameStart(QChar c) {
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_';
}

bool isNameChar(QChar c) {
    return isNameStart(c) || (c >= u'0' && c <= u'9');
}

bool isName(const QString& s) {
    if (s.isEmpty() || !isNameStart(s.front()))
        return false;
    for (QChar c : s)
        if (!isNameChar(c))
            return false;
    return true;
}

// Reads "{Name}", "{Name:W}", "{Name:<W}" or "{Name:>W}" starting at text[pos] == '{'.
// Returns the position after the closing brace, or -1 with error set.
qsizetype readField(const QString& text, qsizetype pos, ReportSegment& segment, QString& error) {
    const qsizetype close = text.indexOf(u'}', pos);
    if (close < 0) {
        error = QStringLiteral("accolade « { » sans accolade « } » qui la ferme");
        return -1;
    }
    const QString inside = text.mid(pos + 1, close - pos - 1);
    const qsizetype colon = inside.indexOf(u':');
    const QString name = colon < 0 ? inside : inside.left(colon);
    if (!isName(name)) {
        error = QStringLiteral("nom de champ incorrect « %1 »").arg(name);
        return -1;
    }
    segment.field = name;
    if (colon >= 0) {
        QString format = inside.mid(colon + 1);
        // Worked example: in "{Nom:>12}" the format ">12" sets right alignment and leaves "12", so
        // width 12. With no '<' or '>' the column stays left-aligned.
        if (format.startsWith(u'<') || format.startsWith(u'>')) {
            segment.alignRight = format.front() == u'>';
            format.remove(0, 1);
        }
        // Only one to three digits are accepted, so "" (as in "{Nom:}"), "0500" or "1a" all fall
        // to width 0 and are refused below.
        bool digits = !format.isEmpty() && format.size() <= 3;
        for (QChar c : format)
            digits = digits && c >= u'0' && c <= u'9';
        const int width = digits ? format.toInt() : 0;
        if (width < 1 || width > MaxWidth) {
            error = QStringLiteral("largeur incorrecte pour le champ « %1 » (de 1 à %2)")
                        .arg(name)
                        .arg(MaxWidth);
            return -1;
        }
        // A field with no colon keeps width 0, so its value gets no padding.
        segment.width = width;
    }
    return close + 1;
}

std::optional<QList<ReportSegment>> parseDetail(const QString& text, QString& error) {
    QList<ReportSegment> segments;
    QString fixed;
    qsizetype pos = 0;
    while (pos < text.size()) {
        const QChar c = text.at(pos);
        // A '}' outside a field is refused. The '}' that closes a field is never seen here,
        // because readField returns the position after it.
        if (c == u'}') {
            error = QStringLiteral("accolade « } » sans accolade « { » qui l'ouvre");
            return std::nullopt;
        }
        if (c != u'{') {
            fixed += c;
            ++pos;
            continue;
        }
        // Fixed text gathered so far becomes its own segment before the field, which keeps the
        // segments in the order they appear.
        if (!fixed.isEmpty()) {
            // The UTF-8 form is made once here, so layOutDetail can append fixed text as bytes for
            // each record.
            segments.append(ReportSegment{fixed, {}, 0, false, fixed.toUtf8()});
            fixed.clear();
        }
        ReportSegment field;
        pos = readField(text, pos, field, error);
        if (pos < 0)
            return std::nullopt;
        segments.append(field);
    }
    if (!fixed.isEmpty())
        segments.append(ReportSegment{fixed, {}, 0, false, fixed.toUtf8()});
    return segments;
}

// The length of a text (valid UTF-8) in UTF-16 code units, as QString counts it.
qsizetype utf16Length(QByteArrayView value) {
    // Counts every byte that is not a continuation byte (10xxxxxx). Worked example: "é€😀" is 2+3+4
    // bytes with three lead bytes, and the four-byte lead counts 2, so the result is 4.
    qsizetype units = 0;
    for (const char byte : value) {
        const auto c = static_cast<unsigned char>(byte);
        if ((c & 0xc0) != 0x80)
            units += c >= 0xf0 ? 2 : 1; // beyond U+FFFF: a surrogate pair
    }
    return units;
}

// Appends a value (valid UTF-8) on one line: control characters and line or paragraph
// separators become blanks, each standing for one character as before.
void appendOnOneLine(QByteArray& line, QByteArrayView value) {
    // The output is written in place after the current end of the line, then cut back to what was
    // written.
    const qsizetype start = line.size();
    line.resize(start + value.size()); // a blank never takes more room than what it replaces
    char* out = line.data() + start;
    const auto* in = reinterpret_cast<const unsigned char*>(value.data());
    const auto* end = in + value.size();
    while (in < end) {
        const unsigned char c = *in;
        if (c < 0x80) {
            *out++ = (c < 0x20 || c == 0x7f) ? ' ' : char(c);
            ++in;
            continue;
        }
        // The sequence length comes from the lead byte alone, and in[1] and in[2] are read without
        // a bounds check; this relies on the value being valid UTF-8.
        const int length = c >= 0xf0 ? 4 : c >= 0xe0 ? 3 : 2;
        const bool c1Control = c == 0xc2 && in[1] < 0xa0; // U+0080 to U+009F
        const bool separator =
            c == 0xe2 && in[1] == 0x80 && (in[2] == 0xa8 || in[2] == 0xa9); // U+2028, U+2029
        // Each replaced character becomes one blank. A two- or three-byte character becomes one
        // byte but still one UTF-16 unit, so the padding worked out from utf16Length still holds.
        if (c1Control || separator) {
            *out++ = ' ';
        } else {
            std::memcpy(out, in, std::size_t(length));
            out += length;
        }
        in += length;
    }
    // The line shrinks by the bytes saved when multi-byte characters become blanks, e.g. by 2 for
    // each U+2028.
    line.truncate(out - line.data());
}

} // namespace

// Uses the same rule as appendOnOneLine through character categories: Other_Control covers U+0000
// to U+001F, U+007F and U+0080 to U+009F.
QString oneLine(QString value) {
    for (QChar& c : value) {
        const QChar::Category cat = c.category();
        if (cat == QChar::Other_Control || cat == QChar::Separator_Line ||
            cat == QChar::Separator_Paragraph)
            c = u' ';
    }
    return value;
}

QStringList ReportTemplate::fields() const {
    QStringList names;
    for (const ReportSegment& s : detail)
        if (s.isField())
            names.append(s.field);
    return names;
}

std::optional<ReportTemplate> parseReportTemplate(const QString& text, QString& error) {
    // Splits on CRLF, CR or LF, so the line numbers in messages match the text whatever its line
    // endings.
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\r|\n"));
    const QStringList lines = text.split(lineEnd);

    ReportTemplate result;
    bool haveTable = false;
    bool haveDetail = false;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString& line = lines.at(i);
        const auto fail = [&](const QString& why) {
            error = QStringLiteral("ligne %1 : %2").arg(i + 1).arg(why);
            return std::nullopt;
        };
        // Only a '#' in the very first column makes a comment; "  # note" has no '|' and is
        // refused.
        if (line.trimmed().isEmpty() || line.startsWith(u'#'))
            continue;
        const qsizetype bar = line.indexOf(u'|');
        if (bar < 0)
            return fail(QStringLiteral("« | » attendu après le mot-clé"));
        // The keyword is trimmed and compared in lower case, so " Detail |" is accepted.
        const QString keyword = line.left(bar).trimmed().toLower();
        // The value is not trimmed, so blanks after '|' stay in headers, footers and the detail
        // line. Only the table name is trimmed.
        const QString value = line.mid(bar + 1);

        if (keyword == u"table") {
            if (haveTable)
                return fail(QStringLiteral("la table est déjà indiquée"));
            if (!isName(value.trimmed()))
                return fail(QStringLiteral("nom de table incorrect « %1 »").arg(value.trimmed()));
            result.table = value.trimmed();
            haveTable = true;
        } else if (keyword == u"header") {
            if (haveDetail)
                return fail(QStringLiteral("ligne d'en-tête après la ligne de détail"));
            result.header.append(value);
        } else if (keyword == u"detail") {
            if (haveDetail)
                return fail(QStringLiteral("une seule ligne de détail est permise"));
            QString why;
            const auto segments = parseDetail(value, why);
            if (!segments)
                return fail(why);
            result.detail = *segments;
            haveDetail = true;
        } else if (keyword == u"footer") {
            // A footer needs the detail line before it, just as a header must come before it.
            if (!haveDetail)
                return fail(QStringLiteral("ligne de pied avant la ligne de détail"));
            result.footer.append(value);
        } else {
            // The message shows the keyword as written, not in lower case.
            return fail(QStringLiteral("mot-clé inconnu « %1 »").arg(line.left(bar).trimmed()));
        }
    }
    // Both checks come after the loop, since the table line may come anywhere.
    if (!haveTable) {
        error = QStringLiteral("la table n'est pas indiquée (ligne « table| »)");
        return std::nullopt;
    }
    if (!haveDetail) {
        error = QStringLiteral("la ligne de détail manque (ligne « detail| »)");
        return std::nullopt;
    }
    return result;
}

QString layOutDetail(const QList<ReportSegment>& detail, const QStringList& values) {
    // The UTF-8 copies are held in this list while the views point into them, so it must stay
    // alive until the layout call returns.
    QList<QByteArray> utf8;
    for (const QString& value : values)
        utf8.append(value.toUtf8());
    QList<QByteArrayView> views(utf8.begin(), utf8.end());
    QByteArray line;
    layOutDetail(detail, views, line);
    return QString::fromUtf8(line);
}

void layOutDetail(const QList<ReportSegment>& detail, const QList<QByteArrayView>& values,
                  QByteArray& line) {
    // Capacity is kept, so calling again with the same line buffer for each record does not
    // allocate again once it is large enough.
    line.resize(0); // keeps the room the previous line took
    qsizetype next = 0;
    QByteArray repaired;
    for (const ReportSegment& s : detail) {
        if (!s.isField()) {
            line += s.textUtf8;
            continue;
        }
        // Values are taken in field order. A missing value is empty and gets only its padding
        // blanks.
        QByteArrayView value = next < values.size() ? values.at(next) : QByteArrayView();
        ++next;
        // An invalid value is decoded and encoded again as valid UTF-8, which appendOnOneLine and
        // utf16Length need. repaired holds the bytes while value points to them.
        if (!value.isValidUtf8()) {
            repaired = QString::fromUtf8(value).toUtf8();
            value = repaired;
        }
        // When the value is longer than the column, blanks is negative and no padding is added.
        // Worked example: width 6, right-aligned "abc" gives "   abc", and left-aligned gives "abc
        // ".
        const qsizetype blanks = s.width - utf16Length(value);
        if (s.alignRight && blanks > 0)
            line.append(blanks, ' ');
        appendOnOneLine(line, value);
        if (!s.alignRight && blanks > 0)
            line.append(blanks, ' ');
    }
}

} // namespace common
