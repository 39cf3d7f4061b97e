#include "common/ReportTemplate.h"

#include <QRegularExpression>

namespace common {

namespace {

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
        if (format.startsWith(u'<') || format.startsWith(u'>')) {
            segment.alignRight = format.front() == u'>';
            format.remove(0, 1);
        }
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
        if (c == u'}') {
            error = QStringLiteral("accolade « } » sans accolade « { » qui l'ouvre");
            return std::nullopt;
        }
        if (c != u'{') {
            fixed += c;
            ++pos;
            continue;
        }
        if (!fixed.isEmpty()) {
            segments.append(ReportSegment{fixed, {}, 0, false});
            fixed.clear();
        }
        ReportSegment field;
        pos = readField(text, pos, field, error);
        if (pos < 0)
            return std::nullopt;
        segments.append(field);
    }
    if (!fixed.isEmpty())
        segments.append(ReportSegment{fixed, {}, 0, false});
    return segments;
}

} // namespace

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
        if (line.trimmed().isEmpty() || line.startsWith(u'#'))
            continue;
        const qsizetype bar = line.indexOf(u'|');
        if (bar < 0)
            return fail(QStringLiteral("« | » attendu après le mot-clé"));
        const QString keyword = line.left(bar).trimmed().toLower();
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
            if (!haveDetail)
                return fail(QStringLiteral("ligne de pied avant la ligne de détail"));
            result.footer.append(value);
        } else {
            return fail(QStringLiteral("mot-clé inconnu « %1 »").arg(line.left(bar).trimmed()));
        }
    }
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
    QString line;
    qsizetype next = 0;
    for (const ReportSegment& s : detail) {
        if (!s.isField()) {
            line += s.text;
            continue;
        }
        const QString value = next < values.size() ? oneLine(values.at(next)) : QString();
        ++next;
        line +=
            s.alignRight ? value.rightJustified(s.width, u' ') : value.leftJustified(s.width, u' ');
    }
    return line;
}

} // namespace common
