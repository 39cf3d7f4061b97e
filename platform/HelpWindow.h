#pragma once

#include "platform/HelpFile.h"

#include <QWidget>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QStackedWidget;
class QTextBrowser;

namespace platform {

// The help window: a topic page, the index of keywords with its search line, and a page that
// says why the help file could not be read. It is an ordinary top-level window: nothing waits
// on it.
class HelpWindow : public QWidget {
    Q_OBJECT

public:
    HelpWindow();

    // Reads the help file afresh; false (with the error page shown) when it cannot be read.
    bool load(const QString& helpFile);
    // The topic of a keyword, or the index when no topic carries it.
    void showKeyword(const QString& keyword);
    // The index, with the search line holding the partial text and the list standing on it.
    void showSearch(const QString& partial);

    QPushButton* helpContents;
    QPushButton* helpIndex;
    QPushButton* helpClose;
    QStackedWidget* helpPages;
    QWidget* helpTopicPage;
    QLabel* helpTitle;
    QTextBrowser* helpText;
    QWidget* helpIndexPage;
    QLineEdit* helpSearch;
    QListWidget* helpKeywords;
    QLabel* helpHint;
    QPushButton* helpShow;
    QWidget* helpErrorPage;
    QLabel* helpMessage;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showTopicAt(int topic);
    void showIndex(const QString& partial, const QString& hint);
    void position(const QString& partial);
    void showChosen();
    void followLink(const QUrl& url);

    HelpDocument document_;
    QStringList keywords_;
    bool positioning_ = false;
};

} // namespace platform
