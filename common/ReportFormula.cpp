/*
 * Reads the two formula kinds a report uses: a selection range over one field, and an ascending
 * sort field. A Scanner walks the text with one position, and each of its readers skips leading
 * blanks, then either consumes what it reads and moves on, or returns nothing.
 * parseSelectionFormula calls the readers in a fixed order (field, "in", literal, "to", literal,
 * end of text) and turns the first miss into a French message through refused. parseSortField
 * wants a '+', then a field, then nothing more.
 */
#include "common/ReportFormula.h"

namespace common {

namespace {

bool isNameStart(QChar c) {
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_';
}

bool isNameChar(QChar c) {
    return isNameStart(c) || (c >= u'0' && c <= u'9');
}

// A cursor over a formula text; each read skips the blanks before what it reads.
class Scanner {
public:
    // Only a reference to the text is kept, so a Scanner must not outlive the string it was built
    // on.
    explicit Scanner(const QString& text)
        : text_(text) {}

    void skipBlanks() {
        while (pos_ < text_.size() && text_.at(pos_).isSpace())
            ++pos_;
    }

    // Trailing blanks count as the end, so "'A' to 'M'   " still ends cleanly.
    bool atEnd() {
        skipBlanks();
        return pos_ >= text_.size();
    }

    bool symbol(QChar c) {
        skipBlanks();
        if (pos_ < text_.size() && text_.at(pos_) == c) {
            ++pos_;
            return true;
        }
        return false;
    }

    // Reads the longest run of name characters, so a name stops at the first blank, dot, brace or
    // apostrophe.
    std::optional<QString> name() {
        skipBlanks();
        if (pos_ >= text_.size() || !isNameStart(text_.at(pos_)))
            return std::nullopt;
        const qsizetype start = pos_;
        while (pos_ < text_.size() && isNameChar(text_.at(pos_)))
            ++pos_;
        return text_.mid(start, pos_ - start);
    }

    // A keyword, in any case, not followed by a letter or digit.
    bool keyword(QStringView word) {
        // name() reads the whole run of letters and digits, so "into" or "in2" is read as one name
        // and refused. On a miss the position goes back, so the next reader starts where this one
        // did.
        const qsizetype saved = pos_;
        const auto read = name();
        if (read && read->compare(word, Qt::CaseInsensitive) == 0)
            return true;
        pos_ = saved;
        return false;
    }

    // 'text' with each apostrophe inside written twice.
    std::optional<QString> literal() {
        skipBlanks();
        if (pos_ >= text_.size() || text_.at(pos_) != u'\'')
            return std::nullopt;
        QString value;
        // Worked example: 'O''Brien' gives O'Brien, since a doubled apostrophe adds one and skips
        // the second. A text with no closing apostrophe gives nothing.
        for (qsizetype i = pos_ + 1; i < text_.size(); ++i) {
            if (text_.at(i) != u'\'') {
                value += text_.at(i);
            } else if (i + 1 < text_.size() && text_.at(i + 1) == u'\'') {
                value += u'\'';
                ++i;
            } else {
                pos_ = i + 1;
                return value;
            }
        }
        return std::nullopt;
    }

    std::optional<FieldRef> fieldRef() {
        // Blanks may sit between all the parts, since symbol and name skip them: "{ Comm . Num }"
        // reads as table Comm, field Num.
        if (!symbol(u'{'))
            return std::nullopt;
        const auto table = name();
        if (!table || !symbol(u'.'))
            return std::nullopt;
        const auto field = name();
        if (!field || !symbol(u'}'))
            return std::nullopt;
        return FieldRef{*table, *field};
    }

private:
    const QString& text_;
    qsizetype pos_ = 0;
};

ParsedFormula refused(const QString& text, const QString& why) {
    ParsedFormula result;
    result.error =
        QStringLiteral("La formule de sélection « %1 » n'est pas comprise : %2.").arg(text, why);
    return result;
}

} // namespace

ParsedFormula parseSelectionFormula(const QString& text) {
    Scanner scan(text);
    // An empty or all-blank formula is accepted with no range.
    if (scan.atEnd())
        return ParsedFormula{true, std::nullopt, {}};

    // Worked example: "{Comm.Noms} IN 'A' to 'M'" passes each step below and gives table Comm,
    // field Noms, start A, end M.
    const auto ref = scan.fieldRef();
    if (!ref)
        return refused(text, QStringLiteral("un champ « {Table.Champ} » est attendu au début"));
    if (!scan.keyword(u"in"))
        return refused(text, QStringLiteral("le mot « in » est attendu après le champ"));
    const auto start = scan.literal();
    if (!start)
        return refused(text, QStringLiteral("un texte entre apostrophes est attendu après « in »"));
    if (!scan.keyword(u"to"))
        return refused(text, QStringLiteral("le mot « to » est attendu après le premier texte"));
    const auto end = scan.literal();
    if (!end)
        return refused(text, QStringLiteral("un texte entre apostrophes est attendu après « to »"));
    // Anything left after the second literal, even a single character, refuses the whole formula.
    if (!scan.atEnd())
        return refused(text, QStringLiteral("rien ne doit suivre le second texte"));
    return ParsedFormula{true, SelectionRange{*ref, *start, *end}, {}};
}

std::optional<FieldRef> parseSortField(const QString& text) {
    Scanner scan(text);
    // The '+' must be the first non-blank character, so "-{Comm.Num}" or a bare field gives
    // nothing.
    if (!scan.symbol(u'+'))
        return std::nullopt;
    const auto ref = scan.fieldRef();
    if (!ref || !scan.atEnd())
        return std::nullopt;
    return ref;
}

} // namespace common
