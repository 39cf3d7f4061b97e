/*
 * Turns the help file's UTF-8 text into topics, and topics into rich text. parseHelp hands the
 * lines in order to a Reader, a state machine that groups them into titled topics with keywords
 * and paragraph or list blocks and stops at the first fault; readHelpFile finds the file
 * regardless of name case and wraps a fault in a message naming the path. splitLinks cuts a text
 * into plain and linked spans, which unknownLinks checks against topicOf and topicHtml renders,
 * long lines cut into blocks. linkKeyword reads back the keyword that a rendered link's target
 * carries.
 */
#include "platform/HelpFile.h"

#include <QCollator>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QRegularExpression>
#include <QStringDecoder>

#include <algorithm>

namespace platform {

namespace {

QCollator frenchOrder() {
    QCollator collator(QLocale(QLocale::French, QLocale::France));
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    return collator;
}

// atLine(3, "mot-clé vide.") gives "ligne 3 : mot-clé vide.", with lines counted from 1 as
// parseHelp numbers them.
QString atLine(int line, const QString& text) {
    return QStringLiteral("ligne %1 : %2").arg(line).arg(text);
}

// linkKeyword accepts only links of the scheme spansHtml writes, so both read this one value.
const QString LinkScheme = QStringLiteral("rubrique");

QString quoted(const QString& text) {
    return QStringLiteral("« %1 »").arg(text);
}

// Builds the topics line by line; the first fault found stops the reading.
class Reader {
public:
    // Only the first fault is kept, and parseHelp stops feeding lines once it is set; topics are
    // still added after a fault, and parseHelp drops them.
    QString error;
    QList<HelpTopic> topics;

    // Order of tests: a '#' line is skipped anywhere, even amid text; '=' closes the current topic
    // and opens the next; a blank or whitespace-only line closes the open block; other lines
    // outside a topic are a fault; '@' gives a keyword; the rest is text. Only the first character
    // counts, so an indented "= x" is not a title.
    void line(int number, const QString& raw) {
        if (raw.startsWith(QLatin1Char('#')))
            return;
        if (raw.startsWith(QLatin1Char('='))) {
            endTopic();
            startTopic(number, raw.mid(1).trimmed());
            return;
        }
        if (raw.trimmed().isEmpty()) {
            endBlock();
            return;
        }
        if (!inTopic_) {
            fail(atLine(number, QStringLiteral("texte en dehors d'une rubrique (une rubrique "
                                               "commence par une ligne « = titre »).")));
            return;
        }
        if (raw.startsWith(QLatin1Char('@'))) {
            keyword(number, raw.mid(1).trimmed());
            return;
        }
        text(raw);
    }

    // A file holding only comments and blank lines, or nothing, is a fault.
    void end() {
        endTopic();
        if (error.isEmpty() && topics.isEmpty())
            fail(QStringLiteral("le fichier ne contient aucune rubrique."));
    }

private:
    void fail(const QString& why) {
        if (error.isEmpty())
            error = why;
    }

    // An untitled topic stops the reading; otherwise the new topic starts empty with no block
    // open.
    void startTopic(int number, const QString& title) {
        if (title.isEmpty()) {
            fail(atLine(number, QStringLiteral("rubrique sans titre.")));
            return;
        }
        inTopic_ = true;
        topicLine_ = number;
        topic_ = HelpTopic{title, {}, {}};
        inBlock_ = false;
    }

    // Keywords must come before any text, a block still open counting as text. They are unique
    // over the whole file regardless of case, owners_ keeping the first topic's title for the
    // message, so "Appel" in one topic and "APPEL" in another is a fault.
    void keyword(int number, const QString& word) {
        if (!topic_.blocks.isEmpty() || inBlock_) {
            fail(atLine(number, QStringLiteral("le mot-clé %1 suit le texte de la rubrique ; "
                                               "les mots-clés viennent juste après le titre.")
                                    .arg(quoted(word))));
            return;
        }
        if (word.isEmpty()) {
            fail(atLine(number, QStringLiteral("mot-clé vide.")));
            return;
        }
        const QString key = word.toCaseFolded();
        if (owners_.contains(key)) {
            fail(atLine(number, QStringLiteral("le mot-clé %1 est déjà celui de la rubrique %2.")
                                    .arg(quoted(word), quoted(owners_.value(key)))));
            return;
        }
        owners_.insert(key, topic_.title);
        topic_.keywords << word;
    }

    // "- " adds a list item, to the open list or to a new one. Other text joins the open block
    // with one blank between lines: an indented line continues the last list item, an unindented
    // one ends a list and starts a paragraph. So "- Composez" then "  le numéro" gives one item
    // "Composez le numéro". raw is never empty here, blank lines having gone to endBlock.
    void text(const QString& raw) {
        if (raw.startsWith(QStringLiteral("- "))) {
            if (!inBlock_ || block_.kind != HelpBlock::List) {
                endBlock();
                startBlock(HelpBlock::List);
            }
            block_.lines << raw.mid(2).trimmed();
            return;
        }
        const bool indented = raw.at(0).isSpace();
        if (inBlock_ && block_.kind == HelpBlock::List && !indented)
            endBlock();
        if (!inBlock_) {
            startBlock(HelpBlock::Paragraph);
            block_.lines << QString();
        }
        QString& last = block_.lines.last();
        if (!last.isEmpty())
            last += QLatin1Char(' ');
        last += raw.trimmed();
    }

    void startBlock(HelpBlock::Kind kind) {
        inBlock_ = true;
        block_ = HelpBlock{kind, {}};
    }

    // endTopic calls this before clearing inTopic_, so a topic's last open block is kept.
    void endBlock() {
        if (inBlock_ && inTopic_)
            topic_.blocks << block_;
        inBlock_ = false;
    }

    // Faults here name the title's line, kept in topicLine_, not the line that ended the topic.
    void endTopic() {
        endBlock();
        if (!inTopic_)
            return;
        inTopic_ = false;
        if (topic_.keywords.isEmpty())
            fail(atLine(topicLine_, QStringLiteral("la rubrique %1 n'a pas de mot-clé (ligne "
                                                   "« @ mot-clé » sous le titre).")
                                        .arg(quoted(topic_.title))));
        else if (topic_.blocks.isEmpty())
            fail(atLine(
                topicLine_,
                QStringLiteral("la rubrique %1 n'a pas de texte.").arg(quoted(topic_.title))));
        topics << topic_;
    }

    bool inTopic_ = false;
    int topicLine_ = 0;
    HelpTopic topic_;
    bool inBlock_ = false;
    HelpBlock block_;
    QHash<QString, QString> owners_; // case-folded keyword -> title of its topic
};

// The file at path, or the file of that folder whose name matches regardless of case.
QString existingFile(const QString& path) {
    // The exact path wins; otherwise the first listed file of its folder, hidden ones included,
    // whose name equals it regardless of case. Empty when none matches, as when the folder does
    // not exist.
    const QFileInfo info(path);
    if (info.isFile())
        return path;
    const QDir folder = info.dir();
    const QStringList names = folder.entryList(QDir::Files | QDir::Hidden);
    for (const QString& name : names)
        if (name.compare(info.fileName(), Qt::CaseInsensitive) == 0)
            return folder.filePath(name);
    return {};
}

} // namespace

int HelpDocument::topicOf(const QString& keyword) const {
    for (int i = 0; i < topics.size(); ++i)
        for (const QString& word : topics.at(i).keywords)
            if (word.compare(keyword, Qt::CaseInsensitive) == 0)
                return i;
    return -1;
}

// The sort is stable, so keywords the collator holds equal keep their file order.
QStringList HelpDocument::keywords() const {
    QStringList all;
    for (const HelpTopic& topic : topics)
        all << topic.keywords;
    const QCollator collator = frenchOrder();
    std::stable_sort(all.begin(), all.end(), [&collator](const QString& a, const QString& b) {
        return collator.compare(a, b) < 0;
    });
    return all;
}

// Bytes that are not valid UTF-8 fail the whole file. Lines split at LF with one trailing CR
// dropped, so LF and CR LF files read alike. A failed document carries no topics, so its
// keywords() is empty.
HelpDocument parseHelp(const QByteArray& bytes) {
    HelpDocument document;
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder(bytes);
    if (decoder.hasError()) {
        document.error = QStringLiteral("le fichier n'est pas un texte UTF-8.");
        return document;
    }
    Reader reader;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size() && reader.error.isEmpty(); ++i) {
        QString line = lines.at(i);
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        reader.line(i + 1, line);
    }
    if (reader.error.isEmpty())
        reader.end();
    document.error = reader.error;
    if (document.ok())
        document.topics = reader.topics;
    return document;
}

// Messages name the requested path, not the file found under another case.
HelpDocument readHelpFile(const QString& path) {
    const QString shown = quoted(QDir::toNativeSeparators(path));
    HelpDocument document;
    const QString found = existingFile(path);
    if (found.isEmpty()) {
        document.error = QStringLiteral("Le fichier d'aide %1 est introuvable.").arg(shown);
        return document;
    }
    QFile file(found);
    if (!file.open(QIODevice::ReadOnly)) {
        document.error = QStringLiteral("Le fichier d'aide %1 ne peut pas être ouvert.").arg(shown);
        return document;
    }
    document = parseHelp(file.readAll());
    if (!document.ok())
        document.error =
            QStringLiteral("Le fichier d'aide %1 est illisible : %2").arg(shown, document.error);
    return document;
}

// The last loop relies on the list being sorted by the same collator as keywords(). With appel,
// Bureau, client: "bu" gives 1 by prefix; "bz" matches no prefix and client is the first not below
// it, giving 2; "zz" passes every keyword and gives the last, 2.
int keywordPosition(const QStringList& keywords, const QString& partial) {
    if (keywords.isEmpty())
        return -1;
    if (partial.isEmpty())
        return 0;
    for (int i = 0; i < keywords.size(); ++i)
        if (keywords.at(i).startsWith(partial, Qt::CaseInsensitive))
            return i;
    const QCollator collator = frenchOrder();
    for (int i = 0; i < keywords.size(); ++i)
        if (collator.compare(keywords.at(i), partial) >= 0)
            return i;
    return keywords.size() - 1;
}

// "Voir [[appel|les appels]] ici" gives plain "Voir ", "les appels" linked to "appel", and plain "
// ici". Both parts are trimmed and split at the first '|'. A "[[" with no later "]]" leaves the
// rest plain; a link with an empty keyword or shown text, as "[[]]", stays as written. Adjacent
// plain pieces merge into one span.
QList<HelpSpan> splitLinks(const QString& text) {
    QList<HelpSpan> spans;
    const auto plain = [&spans](const QString& piece) {
        if (piece.isEmpty())
            return;
        if (!spans.isEmpty() && spans.last().link.isEmpty())
            spans.last().text += piece;
        else
            spans << HelpSpan{piece, {}};
    };
    qsizetype from = 0;
    while (from < text.size()) {
        const qsizetype open = text.indexOf(QStringLiteral("[["), from);
        const qsizetype close = open < 0 ? -1 : text.indexOf(QStringLiteral("]]"), open + 2);
        if (close < 0) {
            plain(text.mid(from));
            break;
        }
        const QString inside = text.mid(open + 2, close - open - 2);
        const qsizetype bar = inside.indexOf(QLatin1Char('|'));
        const QString keyword = (bar < 0 ? inside : inside.left(bar)).trimmed();
        const QString shown = (bar < 0 ? inside : inside.mid(bar + 1)).trimmed();
        plain(text.mid(from, open - from));
        if (keyword.isEmpty() || shown.isEmpty())
            plain(text.mid(open, close + 2 - open));
        else
            spans << HelpSpan{shown, keyword};
        from = close + 2;
    }
    return spans;
}

// Each unknown keyword is listed once, in the order first met; the check is case-sensitive, so
// "Appel" and "appel" can both appear.
QStringList unknownLinks(const HelpDocument& document) {
    QStringList unknown;
    for (const HelpTopic& topic : document.topics)
        for (const HelpBlock& block : topic.blocks)
            for (const QString& line : block.lines)
                for (const HelpSpan& span : splitLinks(line))
                    if (!span.link.isEmpty() && document.topicOf(span.link) < 0 &&
                        !unknown.contains(span.link))
                        unknown << span.link;
    return unknown;
}

// Text as rich text, the blank before French double punctuation and inside quotation marks
// made non-breaking so that a line never starts with ":" or "»".
QString richText(const QString& text) {
    // Escaping comes first, so the inserted "&nbsp;" is not escaped again; toHtmlEscaped leaves «
    // and » as they are. "Note : « appel »" becomes "Note&nbsp;: «&nbsp;appel&nbsp;»".
    static const QRegularExpression breakable(QStringLiteral(" (?=[:;!?»])|(?<=«) "));
    return text.toHtmlEscaped().replace(breakable, QStringLiteral("&nbsp;"));
}

namespace {

// A block of text is laid out whole before any of it shows, in a time that grows faster than its
// length when it holds a long word. A longer paragraph or list item is shown as several blocks,
// so that a topic of any size shows at once; the blocks below are laid out while the first show.
constexpr qsizetype BlockLength = 2000;

// Cuts a line's spans into blocks of at most BlockLength characters: after a blank in the last
// half of a block when there is one, else where the block is full.
QList<QList<HelpSpan>> cutIntoBlocks(const QList<HelpSpan>& spans) {
    // room is what the current block can still take, shared by all the line's spans. cut is the
    // position just after the last blank in the next room characters, or 0 without one. A cut
    // before half the room moves to a fresh block if the current one holds text; an empty block is
    // cut where full, one character back rather than split a surrogate pair. A 4500-character span
    // without blanks gives 2000, 2000 and 500, leaving room 1500.
    QList<QList<HelpSpan>> blocks(1);
    qsizetype room = BlockLength;
    const auto newBlock = [&] {
        blocks.append(QList<HelpSpan>());
        room = BlockLength;
    };
    for (const HelpSpan& span : spans) {
        const QStringView text(span.text);
        qsizetype from = 0;
        while (text.size() - from > room) {
            const QStringView ahead = text.mid(from, room);
            qsizetype cut = ahead.lastIndexOf(QLatin1Char(' ')) + 1;
            if (cut < room / 2) {
                if (room < BlockLength) {
                    newBlock();
                    continue;
                }
                cut = room;
                if (ahead.at(cut - 1).isHighSurrogate())
                    --cut;
            }
            blocks.last() << HelpSpan{ahead.left(cut).toString(), span.link};
            from += cut;
            newBlock();
        }
        if (from < text.size()) {
            blocks.last() << HelpSpan{text.mid(from).toString(), span.link};
            room -= text.size() - from;
        }
    }
    return blocks;
}

// The keyword is percent-encoded so blanks and quotes stay inside the attribute: "appel urgent"
// gives "rubrique:appel%20urgent".
QString spansHtml(const QList<HelpSpan>& spans) {
    QString html;
    for (const HelpSpan& span : spans) {
        if (span.link.isEmpty()) {
            html += richText(span.text);
            continue;
        }
        const QString target =
            LinkScheme + QLatin1Char(':') + QString::fromLatin1(QUrl::toPercentEncoding(span.link));
        html += QStringLiteral("<a href=\"%1\">%2</a>").arg(target, richText(span.text));
    }
    return html;
}

// One paragraph ("p") or list item ("li"); the blocks it is cut into follow each other with no
// space between them, and only the first block of an item carries the bullet.
QString lineHtml(const QString& line, const QString& tag) {
    // For three blocks the first gets margin-bottom 0, the middle both margins 0, and the last
    // margin-top 0 and, in a list, no bullet.
    const QList<QList<HelpSpan>> blocks = cutIntoBlocks(splitLinks(line));
    QString html;
    for (qsizetype block = 0; block < blocks.size(); ++block) {
        QString style = QStringLiteral("white-space: pre-wrap");
        if (block > 0)
            style += QStringLiteral("; margin-top: 0");
        if (block + 1 < blocks.size())
            style += QStringLiteral("; margin-bottom: 0");
        if (block > 0 && tag == QLatin1String("li"))
            style += QStringLiteral("; list-style-type: none");
        html +=
            QStringLiteral("<%1 style=\"%2\">%3</%1>").arg(tag, style, spansHtml(blocks[block]));
    }
    return html;
}

} // namespace

QString topicHtml(const HelpTopic& topic) {
    QString html;
    for (const HelpBlock& block : topic.blocks) {
        if (block.kind == HelpBlock::Paragraph) {
            html += lineHtml(block.lines.value(0), QStringLiteral("p"));
            continue;
        }
        html += QStringLiteral("<ul>");
        for (const QString& item : block.lines)
            html += lineHtml(item, QStringLiteral("li"));
        html += QStringLiteral("</ul>");
    }
    return html;
}

// Decodes the encoded form after "rubrique:", so "rubrique:appel%20urgent" gives "appel urgent".
QString linkKeyword(const QUrl& url) {
    if (url.scheme() != LinkScheme)
        return {};
    return QUrl::fromPercentEncoding(url.toEncoded().mid(LinkScheme.size() + 1));
}

} // namespace platform
