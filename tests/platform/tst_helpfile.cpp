/*
 * Tests the help reader. parseHelp turns UTF-8 text, made of = topic titles, @ keywords and body
 * lines, into a HelpDocument whose topics hold paragraph and list blocks. Keyword lookup, link
 * splitting and HTML rendering then work on that result. readHelpFile adds file access and error
 * messages that name the file. Malformed input must leave ok() false, put an error naming the
 * fault, and keep no topics. A last test checks the help file shipped in the source tree against
 * the keywords the windows ask for and the links in its contents topic.
 */
#include "platform/HelpFile.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

using platform::HelpBlock;
using platform::HelpDocument;

namespace {

// CALVORA_SOURCE_DIR is joined to the path as an adjacent string literal, so the file is read from
// the source tree.
const QString ShippedFile = QStringLiteral(CALVORA_SOURCE_DIR "/data/Help/Calvora.hlp");

// The keywords the program's windows ask the help for.
const QStringList WindowKeywords{QStringLiteral("Sommaire"),
                                 QStringLiteral("Mode d'emploi"),
                                 QStringLiteral("Répertoire téléphonique"),
                                 QStringLiteral("Listing des index"),
                                 QStringLiteral("Listing des numéros"),
                                 QStringLiteral("Listing des noms"),
                                 QStringLiteral("Listing des Dates"),
                                 QStringLiteral("Listing des heures"),
                                 QStringLiteral("Gestion des sélections")};

// A failed QVERIFY only returns from this helper, so the calling test keeps running and reports
// its own failure later. The QFile destructor closes and flushes the file before the caller reads
// it back.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

class TestHelpFile : public QObject {
    Q_OBJECT

private slots:
    void readsTopics();
    void readsBlocks_data();
    void readsBlocks();
    void refusesMalformedText_data();
    void refusesMalformedText();
    void findsKeywordRegardlessOfCase_data();
    void findsKeywordRegardlessOfCase();
    void ordersKeywordsAlphabetically();
    void positionsOnPartialKeyword_data();
    void positionsOnPartialKeyword();
    void splitsLinks_data();
    void splitsLinks();
    void rendersEscapedTextAndLinks();
    void readsFileWhateverTheCaseOfItsName();
    void namesMissingOrBrokenFile();
    void shippedFileIsComplete();
};

void TestHelpFile::readsTopics() {
    // Keywords may be separated by blank lines, and a topic's text starts at its first line that
    // is neither a keyword nor blank. A comment line and a blank line before the first topic are
    // skipped.
    const HelpDocument document = platform::parseHelp("# comment\n"
                                                      "\n"
                                                      "= Premier sujet\n"
                                                      "@ Un\n"
                                                      "\n"
                                                      "@ Deux\n"
                                                      "\n"
                                                      "Texte du premier.\n"
                                                      "= Second sujet\n"
                                                      "@ Trois\n"
                                                      "Texte du second.\n");
    QVERIFY2(document.ok(), qPrintable(document.error));
    QCOMPARE(document.topics.size(), 2);
    QCOMPARE(document.topics.at(0).title, QStringLiteral("Premier sujet"));
    QCOMPARE(document.topics.at(0).keywords, QStringList({"Un", "Deux"}));
    QCOMPARE(document.topics.at(1).title, QStringLiteral("Second sujet"));
    QCOMPARE(document.topics.at(1).keywords, QStringList({"Trois"}));
    QCOMPARE(document.topics.at(1).blocks.size(), 1);
    QCOMPARE(document.topics.at(1).blocks.at(0).lines, QStringList({"Texte du second."}));
}

void TestHelpFile::readsBlocks_data() {
    QTest::addColumn<QByteArray>("start"); // what comes before the topic
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QList<int>>("kinds"); // HelpBlock::Kind of each block
    QTest::addColumn<QList<QStringList>>("lines");

    // The kinds travel through the data table as int, so readsBlocks converts each block's kind to
    // int before it compares them.
    const int P = HelpBlock::Paragraph;
    const int L = HelpBlock::List;
    // The lines of one paragraph are joined with one blank after their leading blanks are dropped.
    // Any run of blank lines ends the block just once.
    QTest::newRow("paragraph over lines")
        << QByteArray() << QByteArray("Une ligne\n   et la suite.\n") << QList<int>{P}
        << QList<QStringList>{{"Une ligne et la suite."}};
    QTest::newRow("two paragraphs") << QByteArray() << QByteArray("Un.\n\n\nDeux.\n")
                                    << QList<int>{P, P} << QList<QStringList>{{"Un."}, {"Deux."}};
    // A line starting with "- " opens a list item, and an indented line after it continues that
    // item. An unmarked line that is not indented ends the list and starts a paragraph.
    QTest::newRow("list after paragraph")
        << QByteArray() << QByteArray("Les boutons :\n- un\n  suite\n- deux\nPuis.\n")
        << QList<int>{P, L, P}
        << QList<QStringList>{{"Les boutons :"}, {"un suite", "deux"}, {"Puis."}};
    QTest::newRow("comment inside paragraph")
        << QByteArray() << QByteArray("Avant\n# ignoré\naprès.\n") << QList<int>{P}
        << QList<QStringList>{{"Avant après."}};
    // A byte-order mark before the first topic and the CR of each CR LF are both dropped.
    QTest::newRow("CR LF and byte-order mark")
        << QByteArray("\xEF\xBB\xBF") << QByteArray("Ligne\r\n\r\n- point\r\n") << QList<int>{P, L}
        << QList<QStringList>{{"Ligne"}, {"point"}};
    // Blanks inside a line are kept as written; only the joins between lines are collapsed.
    QTest::newRow("inner blanks kept") << QByteArray() << QByteArray("12     (01 - X)\n")
                                       << QList<int>{P} << QList<QStringList>{{"12     (01 - X)"}};
}

void TestHelpFile::readsBlocks() {
    QFETCH(QByteArray, start);
    QFETCH(QByteArray, body);
    QFETCH(QList<int>, kinds);
    QFETCH(QList<QStringList>, lines);
    // Every body is placed under the same one-keyword topic, so only the blocks change from row to
    // row.
    const HelpDocument document = platform::parseHelp(start + "= Titre\n@ Clé\n\n" + body);
    QVERIFY2(document.ok(), qPrintable(document.error));
    const QList<HelpBlock>& blocks = document.topics.at(0).blocks;
    QCOMPARE(blocks.size(), kinds.size());
    for (int i = 0; i < blocks.size(); ++i) {
        QCOMPARE(int(blocks.at(i).kind), kinds.at(i));
        QCOMPARE(blocks.at(i).lines, lines.at(i));
    }
}

void TestHelpFile::refusesMalformedText_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("fault");

    // Each fault must appear in the error together with its line. A topic that has no text is
    // reported at its title line.
    QTest::newRow("text before any topic")
        << QByteArray("Bonjour\n= T\n@ K\nTexte\n") << QStringLiteral("ligne 1 : texte en dehors");
    QTest::newRow("topic without title") << QByteArray("= T\n@ K\nTexte\n=   \n@ L\nTexte\n")
                                         << QStringLiteral("ligne 4 : rubrique sans titre");
    QTest::newRow("topic without keyword")
        << QByteArray("= T\n@ K\nTexte\n= Sans clé\nTexte\n")
        << QStringLiteral("ligne 4 : la rubrique « Sans clé » n'a pas de mot-clé");
    QTest::newRow("empty keyword")
        << QByteArray("= T\n@\nTexte\n") << QStringLiteral("ligne 2 : mot-clé vide");
    QTest::newRow("keyword after the text")
        << QByteArray("= T\n@ K\nTexte\n@ Tard\n")
        << QStringLiteral("ligne 4 : le mot-clé « Tard » suit le texte");
    // Keywords must be unique across all topics, ignoring case, and the error names the topic that
    // already holds the keyword.
    QTest::newRow("keyword used twice, other case")
        << QByteArray("= Un\n@ Listing des Dates\nTexte\n= Deux\n@ listing des dates\nTexte\n")
        << QStringLiteral("ligne 5 : le mot-clé « listing des dates » est déjà celui de la "
                          "rubrique « Un »");
    QTest::newRow("topic without text")
        << QByteArray("= Un\n@ K\n\n= Deux\n@ L\nTexte\n")
        << QStringLiteral("ligne 1 : la rubrique « Un » n'a pas de texte");
    QTest::newRow("no topic") << QByteArray("# rien\n\n") << QStringLiteral("aucune rubrique");
    QTest::newRow("empty file") << QByteArray() << QStringLiteral("aucune rubrique");
    // The lone 0xE9 byte is not valid UTF-8, so the whole file is refused.
    QTest::newRow("not UTF-8") << QByteArray("= R\xE9pertoire\n@ K\nTexte\n")
                               << QStringLiteral("pas un texte UTF-8");
}

void TestHelpFile::refusesMalformedText() {
    QFETCH(QByteArray, text);
    QFETCH(QString, fault);
    const HelpDocument document = platform::parseHelp(text);
    QVERIFY(!document.ok());
    QVERIFY2(document.error.contains(fault), qPrintable(document.error));
    QVERIFY(document.topics.isEmpty());
}

void TestHelpFile::findsKeywordRegardlessOfCase_data() {
    QTest::addColumn<QString>("asked");
    QTest::addColumn<int>("topic");
    // topicOf matches whole keywords in any case, including accented capitals, and returns the
    // index of the topic that holds the keyword. A prefix or empty text returns -1.
    QTest::newRow("exact") << QStringLiteral("Mode d'emploi") << 1;
    QTest::newRow("other case") << QStringLiteral("MODE D'EMPLOI") << 1;
    QTest::newRow("accented capitals") << QStringLiteral("RÉPERTOIRE TÉLÉPHONIQUE") << 0;
    QTest::newRow("second keyword") << QStringLiteral("agenda") << 0;
    QTest::newRow("part only") << QStringLiteral("Mode") << -1;
    QTest::newRow("empty") << QString() << -1;
}

void TestHelpFile::findsKeywordRegardlessOfCase() {
    QFETCH(QString, asked);
    QFETCH(int, topic);
    const HelpDocument document =
        platform::parseHelp("= A\n@ Répertoire téléphonique\n@ Agenda\nTexte\n"
                            "= B\n@ Mode d'emploi\nTexte\n");
    QVERIFY(document.ok());
    QCOMPARE(document.topicOf(asked), topic);
}

void TestHelpFile::ordersKeywordsAlphabetically() {
    const HelpDocument document = platform::parseHelp(
        "= A\n@ Zoé\n@ émile\nTexte\n= B\n@ Étude\n@ abc\n@ Listing des noms\nTexte\n");
    QVERIFY(document.ok());
    // keywords() gathers the keywords of every topic into one sorted list. The order ignores case
    // and accents, so émile comes before Étude because m comes before t.
    QCOMPARE(document.keywords(),
             QStringList({"abc", "émile", "Étude", "Listing des noms", "Zoé"}));
}

void TestHelpFile::positionsOnPartialKeyword_data() {
    QTest::addColumn<QStringList>("keywords");
    QTest::addColumn<QString>("partial");
    QTest::addColumn<int>("row");

    const QStringList words{"Agenda", "Listing des Dates", "Listing des noms", "Modem",
                            "Répertoire téléphonique"};
    // keywordPosition returns the first row at or after the typed text, comparing without case or
    // accents. Ma lands on Modem, text past the end stays on the last row, and an empty list
    // returns -1.
    QTest::newRow("empty text") << words << QString() << 0;
    QTest::newRow("start of several") << words << QStringLiteral("List") << 1;
    QTest::newRow("other case") << words << QStringLiteral("LISTING DES N") << 2;
    QTest::newRow("whole keyword") << words << QStringLiteral("modem") << 3;
    QTest::newRow("no accent typed") << words << QStringLiteral("Repert") << 4;
    QTest::newRow("between two") << words << QStringLiteral("Ma") << 3;
    QTest::newRow("after the last") << words << QStringLiteral("Zz") << 4;
    QTest::newRow("empty list") << QStringList() << QStringLiteral("List") << -1;
}

void TestHelpFile::positionsOnPartialKeyword() {
    QFETCH(QStringList, keywords);
    QFETCH(QString, partial);
    QFETCH(int, row);
    QCOMPARE(platform::keywordPosition(keywords, partial), row);
}

void TestHelpFile::splitsLinks_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QStringList>("links");

    // Plain text has an empty link. [[keyword]] shows the keyword itself, and [[keyword|text]]
    // shows the text after the bar. An unclosed or empty link stays as literal text.
    QTest::newRow("plain") << QStringLiteral("Sans lien.") << QStringList{"Sans lien."}
                           << QStringList{""};
    QTest::newRow("keyword as text")
        << QStringLiteral("Voir [[Tarifs]].") << QStringList{"Voir ", "Tarifs", "."}
        << QStringList{"", "Tarifs", ""};
    QTest::newRow("keyword and text")
        << QStringLiteral("[[Mode d'emploi|le compteur]] et [[Ports]]")
        << QStringList{"le compteur", " et ", "Ports"} << QStringList{"Mode d'emploi", "", "Ports"};
    QTest::newRow("unclosed") << QStringLiteral("a [[b") << QStringList{"a [[b"} << QStringList{""};
    QTest::newRow("empty link") << QStringLiteral("a [[]] b") << QStringList{"a [[]] b"}
                                << QStringList{""};
}

void TestHelpFile::splitsLinks() {
    QFETCH(QString, text);
    QFETCH(QStringList, texts);
    QFETCH(QStringList, links);
    const QList<platform::HelpSpan> spans = platform::splitLinks(text);
    QStringList gotTexts;
    QStringList gotLinks;
    for (const platform::HelpSpan& span : spans) {
        gotTexts << span.text;
        gotLinks << span.link;
    }
    QCOMPARE(gotTexts, texts);
    QCOMPARE(gotLinks, links);
}

void TestHelpFile::rendersEscapedTextAndLinks() {
    const HelpDocument document = platform::parseHelp(
        "= T\n@ K\nSi a < b & c, voir [[Répertoire téléphonique|le répertoire]].\n\n- <i>\n\n"
        "Cliquez sur « Stop » : fini ; vraiment ?\n");
    QVERIFY(document.ok());
    const QString html = platform::topicHtml(document.topics.at(0));
    // topicHtml escapes <, > and &. It writes list items with pre-wrap, and it ties French
    // punctuation and guillemets to their neighbours with non-breaking spaces.
    QVERIFY(html.contains(QStringLiteral("a &lt; b &amp; c")));
    QVERIFY(html.contains(QStringLiteral("<li style=\"white-space: pre-wrap\">&lt;i&gt;</li>")));
    QVERIFY(html.contains(
        QStringLiteral("Cliquez sur «&nbsp;Stop&nbsp;»&nbsp;: fini&nbsp;; vraiment&nbsp;?")));
    // The test does not fix the link's address. It reads the address back from the HTML and
    // requires linkKeyword to map it to its keyword, while an outside web address maps to an empty
    // string.
    const QRegularExpressionMatch link =
        QRegularExpression(QStringLiteral("<a href=\"([^\"]*)\">le répertoire</a>")).match(html);
    QVERIFY(link.hasMatch());
    QCOMPARE(platform::linkKeyword(QUrl(link.captured(1))),
             QStringLiteral("Répertoire téléphonique"));
    QCOMPARE(platform::linkKeyword(QUrl(QStringLiteral("https://example.org/"))), QString());
}

void TestHelpFile::readsFileWhateverTheCaseOfItsName() {
    QTemporaryDir folder;
    // The file is written with a capital C and asked for with a lowercase c, so readHelpFile must
    // find the name whatever its case, even on a case-sensitive file system.
    writeFile(folder.filePath("Calvora.hlp"), "= Sommaire\n@ Sommaire\nTexte\n");
    const HelpDocument document = platform::readHelpFile(folder.filePath("calvora.hlp"));
    QVERIFY2(document.ok(), qPrintable(document.error));
    QCOMPARE(document.topics.at(0).title, QStringLiteral("Sommaire"));
}

void TestHelpFile::namesMissingOrBrokenFile() {
    QTemporaryDir folder;
    const QString path = folder.filePath("Calvora.hlp");
    // Errors show the path with the platform's own separators, so the expected text is built the
    // same way.
    const QString shown = QDir::toNativeSeparators(path);

    HelpDocument document = platform::readHelpFile(path);
    QVERIFY(!document.ok());
    QCOMPARE(document.error,
             QStringLiteral("Le fichier d'aide « %1 » est introuvable.").arg(shown));

    // A parse fault must appear after the file-level prefix, followed by the parser's own message
    // that names the line.
    writeFile(path, "= T\n@ K\nTexte\n@ Tard\n");
    document = platform::readHelpFile(path);
    QVERIFY(!document.ok());
    QVERIFY2(document.error.startsWith(
                 QStringLiteral("Le fichier d'aide « %1 » est illisible : ligne 4").arg(shown)),
             qPrintable(document.error));
}

void TestHelpFile::shippedFileIsComplete() {
    const HelpDocument document = platform::readHelpFile(ShippedFile);
    QVERIFY2(document.ok(), qPrintable(document.error));
    for (const QString& keyword : WindowKeywords)
        QVERIFY2(document.topicOf(keyword) >= 0, qPrintable(keyword));
    // unknownLinks must find no link to a missing keyword; it is called a second time only to
    // build the failure message.
    QVERIFY2(platform::unknownLinks(document).isEmpty(),
             qPrintable(platform::unknownLinks(document).join(", ")));

    // The contents come first and lead to every other topic.
    QCOMPARE(document.topicOf(QStringLiteral("Sommaire")), 0);
    // Links are gathered from every line of every block of the contents topic, which is topic 0.
    QList<int> reached;
    for (const HelpBlock& block : document.topics.at(0).blocks)
        for (const QString& line : block.lines)
            for (const platform::HelpSpan& span : platform::splitLinks(line))
                if (!span.link.isEmpty())
                    reached << document.topicOf(span.link);
    // Each topic after the contents must be linked directly from topic 0; being reachable through
    // another topic is not enough.
    for (int topic = 1; topic < document.topics.size(); ++topic)
        QVERIFY2(reached.contains(topic), qPrintable(document.topics.at(topic).title));
}

QTEST_GUILESS_MAIN(TestHelpFile)
#include "tst_helpfile.moc"
