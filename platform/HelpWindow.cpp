/*
 * Builds the help window and switches it between its topic, keyword-index and error pages. load()
 * rereads the file into document_ and fills the keyword list from keywords_, whose order the rows
 * follow, so a row number indexes keywords_; the show methods then pick a page. Typing in the
 * search line moves the list's current row through keywordPosition, and a row the user picks is
 * written back into the search line; positioning_ marks row changes made by code so they do not
 * write back. Clicked links go through linkKeyword to showKeyword.
 */
#include "platform/HelpWindow.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace platform {

namespace {

template <typename T> T* named(T* widget, const char* name) {
    widget->setObjectName(QLatin1String(name));
    return widget;
}

// A title is shown whole up to this length, and cut with an ellipsis beyond it: the heading of
// a topic has no use for more, and a label takes long to lay out a very long word.
constexpr qsizetype TitleLength = 200;

// A 250-character title keeps its first 199 characters and gains an ellipsis, 200 in all; one
// fewer is kept when the 199th is a high surrogate, so no pair is split.
QString shownTitle(const QString& title) {
    if (title.size() <= TitleLength)
        return title;
    qsizetype kept = TitleLength - 1;
    if (title.at(kept - 1).isHighSurrogate())
        --kept;
    return title.left(kept) + QChar(0x2026);
}

const QString ChooseHint = QStringLiteral("Choisissez un mot-clé dans la liste, puis cliquez sur "
                                          "« Afficher ».");

} // namespace

HelpWindow::HelpWindow()
    : QWidget(nullptr, Qt::Window) {
    setObjectName(QStringLiteral("HelpWindow"));
    setWindowTitle(QStringLiteral("Aide de Calvora"));
    resize(600, 520);

    helpContents = named(new QPushButton(QStringLiteral("&Sommaire")), "helpContents");
    helpIndex = named(new QPushButton(QStringLiteral("&Index")), "helpIndex");
    helpClose = named(new QPushButton(QStringLiteral("&Fermer")), "helpClose");
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(helpContents);
    buttons->addWidget(helpIndex);
    buttons->addStretch();
    buttons->addWidget(helpClose);

    helpTopicPage = named(new QWidget, "helpTopicPage");
    helpTitle = named(new QLabel, "helpTitle");
    QFont titleFont = helpTitle->font();
    titleFont.setBold(true);
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.3);
    helpTitle->setFont(titleFont);
    helpTitle->setWordWrap(true);
    helpText = named(new QTextBrowser, "helpText");
    // A click on a link only emits anchorClicked, which followLink handles; the browser does not
    // navigate itself.
    helpText->setOpenLinks(false);
    auto* topicLayout = new QVBoxLayout(helpTopicPage);
    topicLayout->setContentsMargins(0, 0, 0, 0);
    topicLayout->addWidget(helpTitle);
    topicLayout->addWidget(helpText, 1);

    helpIndexPage = named(new QWidget, "helpIndexPage");
    helpSearch = named(new QLineEdit, "helpSearch");
    helpKeywords = named(new QListWidget, "helpKeywords");
    helpHint = named(new QLabel, "helpHint");
    helpHint->setWordWrap(true);
    helpShow = named(new QPushButton(QStringLiteral("&Afficher")), "helpShow");
    auto* searchLabel = new QLabel(QStringLiteral("&Tapez le début du mot-clé recherché :"));
    searchLabel->setBuddy(helpSearch);
    auto* indexLayout = new QVBoxLayout(helpIndexPage);
    indexLayout->setContentsMargins(0, 0, 0, 0);
    indexLayout->addWidget(searchLabel);
    indexLayout->addWidget(helpSearch);
    indexLayout->addWidget(helpKeywords, 1);
    indexLayout->addWidget(helpHint);
    auto* showRow = new QHBoxLayout;
    showRow->addStretch();
    showRow->addWidget(helpShow);
    indexLayout->addLayout(showRow);

    helpErrorPage = named(new QWidget, "helpErrorPage");
    helpMessage = named(new QLabel, "helpMessage");
    helpMessage->setWordWrap(true);
    helpMessage->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    helpMessage->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* errorLayout = new QVBoxLayout(helpErrorPage);
    errorLayout->addWidget(helpMessage, 1);

    helpPages = named(new QStackedWidget, "helpPages");
    helpPages->addWidget(helpTopicPage);
    helpPages->addWidget(helpIndexPage);
    helpPages->addWidget(helpErrorPage);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(helpPages, 1);

    // Sommaire shows the file's first topic.
    connect(helpContents, &QPushButton::clicked, this, [this] { showTopicAt(0); });
    connect(helpIndex, &QPushButton::clicked, this,
            [this] { showIndex(helpSearch->text(), ChooseHint); });
    connect(helpClose, &QPushButton::clicked, this, &QWidget::close);
    connect(helpText, &QTextBrowser::anchorClicked, this, &HelpWindow::followLink);
    // textEdited fires on typing only, not on setText, so text set by code does not re-position
    // the list.
    connect(helpSearch, &QLineEdit::textEdited, this, &HelpWindow::position);
    connect(helpSearch, &QLineEdit::returnPressed, this, &HelpWindow::showChosen);
    connect(helpKeywords, &QListWidget::itemActivated, this, &HelpWindow::showChosen);
    connect(helpShow, &QPushButton::clicked, this, &HelpWindow::showChosen);
    // Skipped while positioning_ is set, so a row moved by position() or load() leaves the typed
    // partial text in place.
    connect(helpKeywords, &QListWidget::currentRowChanged, this, [this](int row) {
        // A keyword chosen in the list goes into the search line, as typed text would.
        if (!positioning_ && row >= 0)
            helpSearch->setText(keywords_.value(row));
    });
    // Lets eventFilter see the search line's keys before the line does.
    helpSearch->installEventFilter(this);
}

// positioning_ brackets clear and addItems, whose row changes would otherwise overwrite the search
// line. A failed read leaves the list empty, disables Sommaire and Index and shows the error page;
// on success the page is left for the caller's showKeyword or showSearch.
bool HelpWindow::load(const QString& helpFile) {
    document_ = readHelpFile(helpFile);
    keywords_ = document_.keywords();
    positioning_ = true;
    helpKeywords->clear();
    helpKeywords->addItems(keywords_);
    positioning_ = false;
    helpContents->setEnabled(document_.ok());
    helpIndex->setEnabled(document_.ok());
    if (!document_.ok()) {
        helpMessage->setText(QStringLiteral("L'aide ne peut pas être affichée.\n\n") +
                             document_.error +
                             QStringLiteral("\n\nVérifiez que le fichier d'aide de Calvora n'a "
                                            "pas été déplacé, détruit ou modifié."));
        helpPages->setCurrentWidget(helpErrorPage);
    }
    return document_.ok();
}

// An unknown keyword opens the index with an empty search and a hint naming it; an empty keyword
// gets the plain hint.
void HelpWindow::showKeyword(const QString& keyword) {
    const int topic = document_.topicOf(keyword);
    if (topic >= 0) {
        showTopicAt(topic);
        return;
    }
    if (keyword.isEmpty())
        showIndex(QString(), ChooseHint);
    else
        showIndex(QString(),
                  QStringLiteral("Aucune rubrique ne porte le mot-clé « %1 ». ").arg(keyword) +
                      ChooseHint);
}

void HelpWindow::showSearch(const QString& partial) {
    showIndex(partial, ChooseHint);
}

// Ignores an index out of range, such as the -1 that topicOf gives.
void HelpWindow::showTopicAt(int topic) {
    if (topic < 0 || topic >= document_.topics.size())
        return;
    const HelpTopic& shown = document_.topics.at(topic);
    helpTitle->setText(shownTitle(shown.title));
    helpText->setHtml(topicHtml(shown));
    helpPages->setCurrentWidget(helpTopicPage);
    helpText->setFocus();
}

// setText does not emit textEdited, so the list is positioned here explicitly.
void HelpWindow::showIndex(const QString& partial, const QString& hint) {
    helpSearch->setText(partial);
    helpHint->setText(hint);
    position(partial);
    helpPages->setCurrentWidget(helpIndexPage);
    helpSearch->setFocus();
}

// For an empty list keywordPosition gives -1, which clears the current row; otherwise the row is
// scrolled to the top of the view.
void HelpWindow::position(const QString& partial) {
    const int row = keywordPosition(keywords_, partial);
    positioning_ = true;
    helpKeywords->setCurrentRow(row);
    positioning_ = false;
    if (row >= 0)
        helpKeywords->scrollToItem(helpKeywords->item(row), QAbstractItemView::PositionAtTop);
}

// Uses the list's current row, not the search text, so Enter opens the highlighted keyword even
// when only its start was typed.
void HelpWindow::showChosen() {
    const int row = helpKeywords->currentRow();
    if (row >= 0)
        showTopicAt(document_.topicOf(keywords_.at(row)));
}

// Links of any other scheme give an empty keyword and are ignored.
void HelpWindow::followLink(const QUrl& url) {
    const QString keyword = linkKeyword(url);
    if (!keyword.isEmpty())
        showKeyword(keyword);
}

bool HelpWindow::eventFilter(QObject* watched, QEvent* event) {
    // The arrow and page keys in the search line move through the list beneath it.
    if (watched == helpSearch && event->type() == QEvent::KeyPress) {
        // Returning true keeps the key from the search line once the list has had it; other keys
        // reach the line as usual.
        switch (static_cast<QKeyEvent*>(event)->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
            QCoreApplication::sendEvent(helpKeywords, event);
            return true;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace platform
