/*
 * Parses the restricted SELECT grammar in two passes. tokens splits the text into names, integers
 * and the symbols * , = ? ; and ends the list with an End token. Parser then walks that list with
 * one token of lookahead and fills a SelectText. Any departure from the grammar throws EngineError
 * BadQuery through refuse. The parser checks only that names are not keywords; it never checks
 * them against a table.
 */
#include "storage/SelectText.h"

#include "storage/EngineError.h"

namespace storage {

namespace {

struct Token {
    enum Kind { Name, Number, Symbol, End } kind;
    QString text;
};

// simplified collapses runs of blanks and line breaks, so a query written over several lines reads
// on one line in the message.
[[noreturn]] void refuse(const QString& select, const QString& reason) {
    throw EngineError(
        EngineError::BadQuery,
        QStringLiteral("Requête incorrecte : %1 dans « %2 ».").arg(reason, select.simplified()));
}

QList<Token> tokens(const QString& select) {
    QList<Token> list;
    qsizetype i = 0;
    const qsizetype n = select.size();
    auto isNameChar = [](QChar ch) {
        // Names take ASCII letters, digits and underscore only; a non-ASCII letter falls through
        // to the unexpected-character refusal.
        return ch == QLatin1Char('_') || (ch.unicode() < 128 && ch.isLetterOrNumber());
    };
    while (i < n) {
        const QChar ch = select[i];
        if (ch.isSpace()) {
            ++i;
        } else if (ch.isDigit() ||
                   (ch == QLatin1Char('-') && i + 1 < n && select[i + 1].isDigit())) {
            qsizetype j = i + 1;
            while (j < n && select[j].isDigit())
                ++j;
            // Digits running into a name character, as in "12ab", are refused rather than split
            // into a number and a name.
            if (j < n && isNameChar(select[j]))
                refuse(select, QStringLiteral("nombre mal formé"));
            list.append(Token{Token::Number, select.mid(i, j - i)});
            i = j;
        } else if (ch.unicode() < 128 && (ch.isLetter() || ch == QLatin1Char('_'))) {
            qsizetype j = i + 1;
            while (j < n && isNameChar(select[j]))
                ++j;
            list.append(Token{Token::Name, select.mid(i, j - i)});
            i = j;
        } else if (QStringLiteral("*,=?;").contains(ch)) {
            list.append(Token{Token::Symbol, QString(ch)});
            ++i;
        } else {
            refuse(select, QStringLiteral("caractère inattendu « %1 »").arg(ch));
        }
    }
    // The End token lets peek look one past the last real token without leaving the list.
    list.append(Token{Token::End, {}});
    return list;
}

// name() refuses these words, so a field or table can never be called ORDER or LIKE.
const QStringList Keywords{QStringLiteral("SELECT"), QStringLiteral("FROM"),
                           QStringLiteral("WHERE"),  QStringLiteral("ORDER"),
                           QStringLiteral("BY"),     QStringLiteral("ASC"),
                           QStringLiteral("DESC"),   QStringLiteral("LIKE")};

class Parser {
public:
    explicit Parser(const QString& select)
        : select_(select)
        , tokens_(tokens(select)) {}

    SelectText parse() {
        SelectText result;
        expectKeyword("SELECT");
        if (acceptSymbol('*')) {
            result.allFields = true;
        } else {
            result.fields << name();
            while (acceptSymbol(','))
                result.fields << name();
        }
        expectKeyword("FROM");
        result.table = name();
        if (acceptKeyword("WHERE")) {
            result.conditionField = name();
            if (acceptSymbol('=')) {
                result.condition = SelectText::Condition::Equal;
                if (acceptSymbol('?')) {
                    result.conditionBound = true;
                } else if (peek().kind == Token::Number) {
                    bool ok = false;
                    // toLongLong fails past the qint64 range: 9223372036854775808, one more than
                    // the largest value, is refused.
                    result.conditionNumber = next().text.toLongLong(&ok);
                    if (!ok)
                        refuse(select_, QStringLiteral("nombre trop grand"));
                } else {
                    refuse(select_, QStringLiteral("nombre ou « ? » attendu après « = »"));
                }
            } else if (acceptKeyword("LIKE")) {
                result.condition = SelectText::Condition::Like;
                if (!acceptSymbol('?'))
                    refuse(select_, QStringLiteral("« ? » attendu après LIKE"));
                result.conditionBound = true;
            } else {
                refuse(select_, QStringLiteral("« = » ou LIKE attendu"));
            }
        }
        if (acceptKeyword("ORDER")) {
            expectKeyword("BY");
            do {
                SelectText::Order order;
                order.field = name();
                if (acceptKeyword("DESC"))
                    order.descending = true;
                else
                    acceptKeyword("ASC");
                result.order.append(order);
            } while (acceptSymbol(','));
            // The limit is checked only after the whole list is read, so a fifth field is refused
            // in the same way wherever it appears.
            if (result.order.size() > 4)
                refuse(select_, QStringLiteral("plus de quatre champs de tri"));
        }
        // At most one closing semicolon: "SELECT * FROM Agenda; DROP" stops at DROP as unexpected
        // text.
        acceptSymbol(';');
        if (peek().kind != Token::End)
            refuse(select_, QStringLiteral("texte inattendu « %1 »").arg(peek().text));
        return result;
    }

private:
    const Token& peek() const { return tokens_[position_]; }
    const Token& next() {
        const Token& token = tokens_[position_];
        // next never moves past End, so repeated calls at the end keep returning End and peek
        // stays in range.
        if (token.kind != Token::End)
            ++position_;
        return token;
    }

    bool isKeyword(const Token& token, const char* keyword) const {
        // Case-insensitive, so "select", "Select" and "SELECT" are all accepted.
        return token.kind == Token::Name &&
               token.text.compare(QLatin1String(keyword), Qt::CaseInsensitive) == 0;
    }
    bool acceptKeyword(const char* keyword) {
        if (!isKeyword(peek(), keyword))
            return false;
        next();
        return true;
    }
    void expectKeyword(const char* keyword) {
        if (!acceptKeyword(keyword))
            refuse(select_, QStringLiteral("%1 attendu").arg(QLatin1String(keyword)));
    }
    bool acceptSymbol(char symbol) {
        if (peek().kind != Token::Symbol || peek().text != QLatin1Char(symbol))
            return false;
        next();
        return true;
    }
    QString name() {
        const Token& token = peek();
        const bool keyword =
            token.kind == Token::Name && Keywords.contains(token.text, Qt::CaseInsensitive);
        if (token.kind != Token::Name || keyword)
            refuse(select_, QStringLiteral("nom de table ou de champ attendu"));
        // Returns the name as written; its case is left for the engine to match against the file.
        return next().text;
    }

    QString select_;
    QList<Token> tokens_;
    qsizetype position_ = 0;
};

} // namespace

SelectText parseSelect(const QString& text) {
    return Parser(text).parse();
}

} // namespace storage
