/*
 * Tests the help viewer against the shipped help file and against small help files written into
 * temporary folders. Each test asks a HelpViewer for a topic or a keyword search, then inspects
 * the one HelpWindow it keeps through the window's public widgets: the stacked helpPages, the
 * title, the keyword list, the search line and the buttons. The helpers tell the shown page by its
 * object name, count the help windows alive in the process, and find a link's point in the topic
 * text. The checks cover the topic, index and error pages, navigation by keyboard, mouse and
 * buttons, the French messages for missing or malformed files, reuse and non-modality of the
 * window, and the splitting of long paragraphs and the cutting of long titles.
 */
#include "platform/HelpViewer.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTimer>

using platform::HelpViewer;
using platform::HelpWindow;

namespace {

// The help file in the source tree; CALVORA_SOURCE_DIR must be a string-literal macro given by the
// build, since it is pasted in front of the literal.
const QString ShippedFile = QStringLiteral(CALVORA_SOURCE_DIR "/data/Help/Calvora.hlp");

// Tells the page by the object name of the stack's current widget, such as "helpTopicPage",
// "helpIndexPage" or "helpErrorPage"; the stack must have a current widget.
QString currentPage(const HelpWindow* window) {
    return window->helpPages->currentWidget()->objectName();
}

// Looks through all top-level widgets, so the count includes help windows made by any viewer, not
// just the test's own.
QList<HelpWindow*> helpWindows() {
    QList<HelpWindow*> found;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* window = qobject_cast<HelpWindow*>(widget))
            found << window;
    return found;
}

// The middle of the first link of the shown topic whose text is the given one, in the
// viewport's coordinates.
QPoint linkPoint(QTextBrowser* browser, const QString& text) {
    // A fragment is a run of one character format, so a link matches only when its whole anchor
    // run equals the text.
    for (QTextBlock block = browser->document()->begin(); block.isValid(); block = block.next())
        for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment) {
            const QTextFragment piece = fragment.fragment();
            if (!piece.charFormat().isAnchor() || piece.text() != text)
                continue;
            QTextCursor cursor(browser->document());
            // Aims at the middle character, e.g. a fragment at position 40 of length 23 gives 51,
            // so the point lies inside the link rather than on its edge.
            cursor.setPosition(piece.position() + piece.length() / 2);
            return browser->cursorRect(cursor).center();
        }
    // No such link gives (-1, -1); callers check that x is not negative.
    return {-1, -1};
}

} // namespace

// Each slot builds its own viewer; a slot ending in _data feeds the rows of the slot with the same
// name.
class TestHelpViewer : public QObject {
    Q_OBJECT

private slots:
    void showsTopicOfEachWindowKeyword_data();
    void showsTopicOfEachWindowKeyword();
    void unknownOrEmptyKeywordShowsIndex_data();
    void unknownOrEmptyKeywordShowsIndex();
    void searchPositionsOnPartialKeyword();
    void typingAndChoosingShowsTopic();
    void linkAndContentsButtonLeadToTopics();
    void missingFileShowsFrenchMessage();
    void malformedFileShowsFrenchMessage();
    void oneWindowServesEveryRequest();
    void windowNeverBlocksTheCaller();
    void longTopicShownInShortBlocks_data();
    void longTopicShownInShortBlocks();
    void longTitleCut();
};

// Each row pairs a keyword with the title its topic must show; the last two rows show that
// matching ignores case, e.g. "Listing des dates" reaches the topic titled "Listing des Dates".
void TestHelpViewer::showsTopicOfEachWindowKeyword_data() {
    QTest::addColumn<QString>("keyword");
    QTest::addColumn<QString>("title");
    QTest::newRow("contents") << "Sommaire"
                              << "Sommaire de l'aide de Calvora";
    QTest::newRow("counter") << "Mode d'emploi"
                             << "Mode d'emploi : le Compteur de téléphone";
    QTest::newRow("directory") << "Répertoire téléphonique"
                               << "Répertoire téléphonique";
    QTest::newRow("index listing") << "Listing des index"
                                   << "Listing des index";
    QTest::newRow("number listing") << "Listing des numéros"
                                    << "Listing des numéros";
    QTest::newRow("name listing") << "Listing des noms"
                                  << "Listing des noms";
    QTest::newRow("date listing") << "Listing des Dates"
                                  << "Listing des Dates";
    QTest::newRow("hour listing") << "Listing des heures"
                                  << "Listing des heures";
    QTest::newRow("selection") << "Gestion des sélections"
                               << "Gestion des sélections";
    QTest::newRow("toolbar's spelling of a listing") << "Listing des dates"
                                                     << "Listing des Dates";
    QTest::newRow("other case") << "MODE D'EMPLOI"
                                << "Mode d'emploi : le Compteur de téléphone";
}

// The owner widget passed as the request's third argument must not stop the window from being
// shown with the help title.
void TestHelpViewer::showsTopicOfEachWindowKeyword() {
    QFETCH(QString, keyword);
    QFETCH(QString, title);
    HelpViewer viewer;
    QWidget owner;
    viewer.showTopic(ShippedFile, keyword, &owner);
    HelpWindow* window = viewer.window();
    QVERIFY(window);
    QVERIFY(window->isVisible());
    QCOMPARE(window->windowTitle(), QStringLiteral("Aide de Calvora"));
    QCOMPARE(currentPage(window), QStringLiteral("helpTopicPage"));
    QCOMPARE(window->helpTitle->text(), title);
    // More than 100 characters of text shows that a topic body was loaded, not just its title.
    QVERIFY(window->helpText->toPlainText().size() > 100);
}

// An unknown keyword is quoted back in the hint; an empty one only asks for a choice from the
// list.
void TestHelpViewer::unknownOrEmptyKeywordShowsIndex_data() {
    QTest::addColumn<QString>("keyword");
    QTest::addColumn<QString>("hint");
    QTest::newRow("unknown") << "Fax"
                             << "Aucune rubrique ne porte le mot-clé « Fax ».";
    QTest::newRow("empty") << ""
                           << "Choisissez un mot-clé dans la liste";
}

void TestHelpViewer::unknownOrEmptyKeywordShowsIndex() {
    QFETCH(QString, keyword);
    QFETCH(QString, hint);
    HelpViewer viewer;
    // A null owner is accepted.
    viewer.showTopic(ShippedFile, keyword, nullptr);
    HelpWindow* window = viewer.window();
    QCOMPARE(currentPage(window), QStringLiteral("helpIndexPage"));
    // Only the start of the hint is fixed; on failure the actual hint is printed.
    QVERIFY2(window->helpHint->text().startsWith(hint), qPrintable(window->helpHint->text()));
    // The list must hold the file's keywords in the file's order, with the first one selected.
    const QStringList keywords = platform::readHelpFile(ShippedFile).keywords();
    QCOMPARE(window->helpKeywords->count(), keywords.size());
    QCOMPARE(window->helpKeywords->item(0)->text(), keywords.first());
    QCOMPARE(window->helpKeywords->currentRow(), 0);
}

// A search stays on the index, copies its text into the search line and selects the first keyword
// that starts with it.
void TestHelpViewer::searchPositionsOnPartialKeyword() {
    HelpViewer viewer;
    viewer.searchKeyword(ShippedFile, QStringLiteral("List"), nullptr);
    HelpWindow* window = viewer.window();
    QCOMPARE(currentPage(window), QStringLiteral("helpIndexPage"));
    QCOMPARE(window->helpSearch->text(), QStringLiteral("List"));
    QListWidgetItem* current = window->helpKeywords->currentItem();
    QVERIFY(current);
    QVERIFY2(current->text().startsWith(QStringLiteral("Listing ")), qPrintable(current->text()));
    // The first such keyword: none above it starts with the text.
    const int row = window->helpKeywords->currentRow();
    // Proves the selected row is the first match: no row above it starts with "List", whatever the
    // case.
    for (int above = 0; above < row; ++above)
        QVERIFY(!window->helpKeywords->item(above)->text().startsWith("List", Qt::CaseInsensitive));

    // The file name is matched regardless of case, as the main window's search spells it.
    viewer.searchKeyword(QStringLiteral(CALVORA_SOURCE_DIR "/data/Help/calvora.hlp"), QString(),
                         nullptr);
    // The lower-case file name still reaches the same window, and an empty search selects row 0.
    QCOMPARE(currentPage(window), QStringLiteral("helpIndexPage"));
    QCOMPARE(window->helpSearch->text(), QString());
    QCOMPARE(window->helpKeywords->currentRow(), 0);
}

void TestHelpViewer::typingAndChoosingShowsTopic() {
    HelpViewer viewer;
    viewer.searchKeyword(ShippedFile, QString(), nullptr);
    HelpWindow* window = viewer.window();

    // Typing one character at a time must move the selection to the first keyword starting with
    // the typed text, ignoring case, while the search line keeps the text as typed.
    QTest::keyClicks(window->helpSearch, QStringLiteral("gestion des s"));
    QCOMPARE(window->helpKeywords->currentItem()->text(), QStringLiteral("Gestion des sélections"));
    QCOMPARE(window->helpSearch->text(), QStringLiteral("gestion des s"));
    // Return shows the topic of the selected keyword.
    QTest::keyClick(window->helpSearch, Qt::Key_Return);
    QCOMPARE(currentPage(window), QStringLiteral("helpTopicPage"));
    QCOMPARE(window->helpTitle->text(), QStringLiteral("Gestion des sélections"));

    // Back to the index, a keyword chosen in the list goes into the search line; "Afficher"
    // shows it.
    window->helpIndex->click();
    QCOMPARE(currentPage(window), QStringLiteral("helpIndexPage"));
    // Exactly one item must match, so the click lands on a known row.
    const QList<QListWidgetItem*> tarifs =
        window->helpKeywords->findItems(QStringLiteral("Tarifs"), Qt::MatchExactly);
    QCOMPARE(tarifs.size(), 1);
    // The list is scrolled first, since an item outside the viewport gives a rectangle that the
    // click cannot reach.
    window->helpKeywords->scrollToItem(tarifs.first());
    QTest::mouseClick(window->helpKeywords->viewport(), Qt::LeftButton, {},
                      window->helpKeywords->visualItemRect(tarifs.first()).center());
    QCOMPARE(window->helpSearch->text(), QStringLiteral("Tarifs"));
    window->helpShow->click();
    QCOMPARE(currentPage(window), QStringLiteral("helpTopicPage"));
    // The keyword "Tarifs" leads to a topic whose title differs from the keyword.
    QCOMPARE(window->helpTitle->text(), QStringLiteral("Les tarifs Plein et Réduit"));
}

void TestHelpViewer::linkAndContentsButtonLeadToTopics() {
    HelpViewer viewer;
    viewer.showTopic(ShippedFile, QStringLiteral("Sommaire"), nullptr);
    HelpWindow* window = viewer.window();
    // The window must be exposed so that cursorRect gives real coordinates for the click.
    QVERIFY(QTest::qWaitForWindowExposed(window));

    const QPoint point = linkPoint(window->helpText, QStringLiteral("Répertoire téléphonique"));
    QVERIFY(point.x() >= 0);
    window->helpText->ensureCursorVisible();
    // Clicking inside the anchor follows the link to the topic it names.
    QTest::mouseClick(window->helpText->viewport(), Qt::LeftButton, {}, point);
    QCOMPARE(window->helpTitle->text(), QStringLiteral("Répertoire téléphonique"));

    // The contents button returns to the contents topic from any topic.
    window->helpContents->click();
    QCOMPARE(window->helpTitle->text(), QStringLiteral("Sommaire de l'aide de Calvora"));
}

void TestHelpViewer::missingFileShowsFrenchMessage() {
    // The temporary folder exists but holds neither the Help folder nor the file, so the path is
    // missing.
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("Help/Calvora.hlp"));
    HelpViewer viewer;
    viewer.showTopic(path, QStringLiteral("Mode d'emploi"), nullptr);
    HelpWindow* window = viewer.window();
    QVERIFY(window->isVisible());
    QCOMPARE(currentPage(window), QStringLiteral("helpErrorPage"));
    const QString message = window->helpMessage->text();
    QVERIFY2(message.startsWith(QStringLiteral("L'aide ne peut pas être affichée.")),
             qPrintable(message));
    // The message quotes the path with native separators, e.g. backslashes on Windows.
    QVERIFY2(message.contains(QStringLiteral("Le fichier d'aide « %1 » est introuvable.")
                                  .arg(QDir::toNativeSeparators(path))),
             qPrintable(message));
    // With no file to navigate, the contents and index buttons are disabled.
    QVERIFY(!window->helpContents->isEnabled());
    QVERIFY(!window->helpIndex->isEnabled());

    // The same window recovers as soon as the file is there.
    viewer.searchKeyword(path, QStringLiteral("x"), nullptr);
    // A search on the still-missing file keeps the error page.
    QCOMPARE(currentPage(window), QStringLiteral("helpErrorPage"));
    viewer.showTopic(ShippedFile, QStringLiteral("Mode d'emploi"), nullptr);
    // The request that succeeds reuses the same window instead of making a new one.
    QCOMPARE(viewer.window(), window);
    QCOMPARE(currentPage(window), QStringLiteral("helpTopicPage"));
    QVERIFY(window->helpContents->isEnabled());
}

void TestHelpViewer::malformedFileShowsFrenchMessage() {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("Calvora.hlp"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("\x3F\x5F\x03\x00\x01\x02 binary help of another program");
    file.close();

    HelpViewer viewer;
    viewer.searchKeyword(path, QStringLiteral("List"), nullptr);
    HelpWindow* window = viewer.window();
    QCOMPARE(currentPage(window), QStringLiteral("helpErrorPage"));
    QVERIFY2(window->helpMessage->text().contains(
                 QStringLiteral("est illisible : ligne 1 : texte en dehors d'une rubrique")),
             qPrintable(window->helpMessage->text()));
    // After a failed read, no keywords are listed.
    QCOMPARE(window->helpKeywords->count(), 0);
}

// The inner block bounds the viewer's life, so the count after it shows what its destruction left
// behind.
void TestHelpViewer::oneWindowServesEveryRequest() {
    {
        HelpViewer viewer;
        viewer.showTopic(ShippedFile, QStringLiteral("Sommaire"), nullptr);
        HelpWindow* first = viewer.window();
        // Closing only hides the window, so later requests show the same object again.
        first->helpClose->click();
        QVERIFY(!first->isVisible());
        viewer.searchKeyword(ShippedFile, QStringLiteral("Mod"), nullptr);
        viewer.showTopic(ShippedFile, QStringLiteral("Tarifs"), nullptr);
        QCOMPARE(viewer.window(), first);
        QVERIFY(first->isVisible());
        // Three requests, one of them after a close, leave a single help window in the process.
        QCOMPARE(helpWindows().size(), 1);
    }
    // The viewer takes its window with it.
    QCOMPARE(helpWindows().size(), 0);
}

// A zero-delay timer fires only when an event loop runs; if either request ran a nested loop, as a
// modal exec would, eventsRan would already be true.
void TestHelpViewer::windowNeverBlocksTheCaller() {
    bool eventsRan = false;
    QTimer::singleShot(0, [&eventsRan] { eventsRan = true; });
    // The viewer made by the factory must behave like one built directly.
    auto viewer = platform::makeHelpViewer();
    viewer->showTopic(ShippedFile, QStringLiteral("Mode d'emploi"), nullptr);
    viewer->searchKeyword(ShippedFile, QStringLiteral("List"), nullptr);
    // Both requests returned without running an event loop of their own.
    QVERIFY(!eventsRan);
    const QList<HelpWindow*> windows = helpWindows();
    QCOMPARE(windows.size(), 1);
    QVERIFY(windows.first()->isVisible());
    QCOMPARE(windows.first()->windowModality(), Qt::NonModal);
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
    // QTRY_VERIFY spins the event loop until the timer fires, showing that it was queued and not
    // lost.
    QTRY_VERIFY(eventsRan);
}

// Rows give a single 2,000,000-character word, 500,000 times "mot " (2,000,000 characters) before
// "fin.", a link whose text starts at character 1991 and runs 3000 characters so a cut at 2000
// falls inside it, and a 2 MB list item.
void TestHelpViewer::longTopicShownInShortBlocks_data() {
    QTest::addColumn<QString>("body");
    const QString word(2'000'000, QLatin1Char('x'));
    QTest::newRow("a word of 2 MB") << QStringLiteral("Début ") + word + QStringLiteral(" fin.");
    QTest::newRow("2 MB of words")
        << QStringLiteral("mot ").repeated(500'000) + QStringLiteral("fin.");
    QTest::newRow("a link across a cut")
        << QString(1990, QLatin1Char('y')) + QStringLiteral(" [[Sommaire|") +
               QString(3000, QLatin1Char('z')) + QStringLiteral("]] fin.");
    QTest::newRow("a list item of 2 MB") << QStringLiteral("- ") + word;
}

void TestHelpViewer::longTopicShownInShortBlocks() {
    QFETCH(QString, body);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("Calvora.hlp"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Writes, in UTF-8, a single topic with the title and keyword "Sommaire" and the body as its
    // only paragraph.
    file.write(QStringLiteral("= Sommaire\n@ Sommaire\n\n%1\n").arg(body).toUtf8());
    file.close();

    HelpViewer viewer;
    viewer.showTopic(path, QStringLiteral("Sommaire"), nullptr);
    HelpWindow* window = viewer.window();
    QCOMPARE(currentPage(window), QStringLiteral("helpTopicPage"));
    // Every block is short, whatever the length of the paragraph; together they show it whole.
    QString shown;
    int blocks = 0;
    for (QTextBlock block = window->helpText->document()->begin(); block.isValid();
         block = block.next(), ++blocks) {
        // No block may exceed 2000 characters; on failure the block's length is printed.
        QVERIFY2(block.text().size() <= 2000, qPrintable(QString::number(block.text().size())));
        shown += block.text();
    }
    // More than one block proves the paragraph was split.
    QVERIFY(blocks > 1);
    // The expected plain text drops the list marker "- " and reduces a link's markup to its text,
    // so the joined blocks must equal it with nothing lost or added at the cuts.
    QString expected = body.startsWith(QStringLiteral("- ")) ? body.mid(2) : body;
    expected.replace(QRegularExpression(QStringLiteral("\\[\\[Sommaire\\|([^\\]]*)\\]\\]")),
                     QStringLiteral("\\1"));
    // Sizes are compared first, so a mismatch reports two lengths instead of printing two 2 MB
    // strings.
    QCOMPARE(shown.size(), expected.size());
    QVERIFY(shown == expected);
}

// A title of 2,000,005 characters must be cut to 200 characters ending in an ellipsis (U+2026),
// which leaves at most 199 characters of the title.
void TestHelpViewer::longTitleCut() {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("Calvora.hlp"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    const QString title = QStringLiteral("Titre") + QString(2'000'000, QLatin1Char('t'));
    file.write(QStringLiteral("= %1\n@ Sommaire\n\nTexte.\n").arg(title).toUtf8());
    file.close();

    HelpViewer viewer;
    viewer.showTopic(path, QStringLiteral("Sommaire"), nullptr);
    const QString shown = viewer.window()->helpTitle->text();
    QCOMPARE(shown.size(), 200);
    QVERIFY(shown.startsWith(QStringLiteral("Titrettt")));
    QVERIFY(shown.endsWith(QChar(0x2026)));
}

// QTEST_MAIN creates a full application object, which these widget tests need.
QTEST_MAIN(TestHelpViewer)
#include "tst_helpviewer.moc"
