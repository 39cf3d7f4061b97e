#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

namespace platform {

// One block of a topic's text: a paragraph, or a list of items.
struct HelpBlock {
    enum Kind { Paragraph, List } kind = Paragraph;
    QStringList lines; // the paragraph's single text, or one text per list item
};

// One topic of the help file: a title, the keywords that lead to it and its text.
struct HelpTopic {
    QString title;
    QStringList keywords;
    QList<HelpBlock> blocks;
};

// A help file read whole, or the French reason why it could not be read.
struct HelpDocument {
    QList<HelpTopic> topics;
    QString error; // empty when the file was read

    bool ok() const { return error.isEmpty(); }
    // The topic whose keyword equals the given one regardless of case, or -1.
    int topicOf(const QString& keyword) const;
    // Every keyword of the file, in French alphabetical order regardless of case.
    QStringList keywords() const;
};

// Reads the help file's format (described in data/Help/README.md) from its UTF-8 bytes.
HelpDocument parseHelp(const QByteArray& bytes);

// Reads the help file at a path. The file name is matched regardless of case, as the program
// names it both "Calvora.hlp" and "calvora.hlp". A missing or unreadable file gives a French
// error naming it.
HelpDocument readHelpFile(const QString& path);

// The line of a keyword list to stand on for a partially typed keyword: the first keyword that
// starts with the text regardless of case; failing that, the first that sorts after it; failing
// that, the last. 0 for an empty text, -1 for an empty list. The list is in keywords() order.
int keywordPosition(const QStringList& keywords, const QString& partial);

// A piece of a topic's text: plain text, or a link to the topic of a keyword.
struct HelpSpan {
    QString text;
    QString link; // the keyword the text leads to; empty for plain text
};

// Splits a text into plain pieces and links written [[keyword]] or [[keyword|text shown]].
QList<HelpSpan> splitLinks(const QString& text);

// The keywords that the file's links name but no topic carries.
QStringList unknownLinks(const HelpDocument& document);

// A topic's text as rich text: paragraphs, lists, and links whose target linkKeyword() reads.
QString topicHtml(const HelpTopic& topic);
// The keyword a link of topicHtml() leads to; empty for any other link.
QString linkKeyword(const QUrl& url);

} // namespace platform
