/*
 * Builds the program's real services on Qt: modal message and input boxes, the system clock, a
 * line printer on the default QPrinter, the help viewer and the desktop opener. makeRealServices
 * fills one Services with these, and its endProgram ends the process through _Exit(0), so no
 * destructors or atexit handlers run. serialPortName turns a port number into a device name, and
 * an environment variable can override the platform's default.
 */
#include "platform/HelpViewer.h"
#include "platform/Services.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QFontMetrics>
#include <QInputDialog>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPainter>
#include <QPrinter>
#include <QUrl>

#include <cstdlib>

namespace platform {

namespace {

QString titleOrDefault(const QString& title) {
    return title.isEmpty() ? QStringLiteral("Calvora") : title;
}

// A message box whose question must be answered: with "Oui" and "Non" only, Escape and the close
// box do nothing (else they would answer "Non", which may end the program).
class QuestionBox : public QMessageBox {
public:
    // When an answer is required, CustomizeWindowHint is added and the close-button hint is
    // cleared, so the title bar offers no close box.
    QuestionBox(QWidget* parent, bool mustAnswer)
        : QMessageBox(parent)
        , mustAnswer_(mustAnswer) {
        if (mustAnswer_)
            setWindowFlags((windowFlags() | Qt::CustomizeWindowHint) & ~Qt::WindowCloseButtonHint);
    }

protected:
    void keyPressEvent(QKeyEvent* event) override {
        // Escape matches QKeySequence::Cancel. Accepting it here keeps QMessageBox from treating
        // it as an answer.
        if (mustAnswer_ && event->matches(QKeySequence::Cancel)) {
            event->accept();
            return;
        }
        QMessageBox::keyPressEvent(event);
    }

    void closeEvent(QCloseEvent* event) override {
        // Ignoring the close event also stops Alt+F4 or a window-manager close from dismissing the
        // box.
        if (mustAnswer_) {
            event->ignore();
            return;
        }
        QMessageBox::closeEvent(event);
    }

private:
    bool mustAnswer_;
};

class MessageBoxPrompter : public Prompter {
public:
    int message(const QString& text, Buttons buttons, Icon icon, const QString& title) override {
        // The box is parented to the active window when there is one. Only YesNo boxes become
        // must-answer boxes.
        QuestionBox box(QApplication::activeWindow(), buttons == Buttons::YesNo);
        box.setWindowTitle(titleOrDefault(title));
        box.setText(text);
        switch (icon) {
        case Icon::Critical:
            box.setIcon(QMessageBox::Critical);
            break;
        case Icon::Question:
            box.setIcon(QMessageBox::Question);
            break;
        case Icon::Exclamation:
            box.setIcon(QMessageBox::Warning);
            break;
        case Icon::Information:
            box.setIcon(QMessageBox::Information);
            break;
        case Icon::None:
            break;
        }
        if (buttons == Buttons::YesNo) {
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
            box.setDefaultButton(QMessageBox::Yes);
        } else {
            box.setStandardButtons(QMessageBox::Ok);
        }
        // exec returns the standard button pressed. Yes and No map to AnswerYes and AnswerNo, and
        // anything else, including Ok, maps to AnswerOk.
        const int chosen = box.exec();
        if (chosen == QMessageBox::Yes)
            return AnswerYes;
        if (chosen == QMessageBox::No)
            return AnswerNo;
        return AnswerOk;
    }

    QString input(const QString& title, const QString& prompt) override {
        bool ok = false;
        const QString text =
            QInputDialog::getText(QApplication::activeWindow(), titleOrDefault(title), prompt,
                                  QLineEdit::Normal, QString(), &ok);
        // Cancel yields an empty string, so it cannot be told apart from OK pressed on an empty
        // field.
        return ok ? text : QString();
    }
};

class SystemClock : public Clock {
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
};

// Lines go onto the default printer in its default font; the document is opened by the first line.
class DefaultPrinter : public LinePrinter {
public:
    bool printLine(const QString& text, int column) override {
        // The first line opens the document through begin. When the next line would pass the
        // bottom of the viewport, a new page is started and y_ returns to the top.
        if (!begin())
            return false;
        const QFontMetrics metrics(painter_.font());
        if (y_ + metrics.height() > painter_.viewport().height()) {
            if (!printer_->newPage())
                return refused();
            y_ = 0;
        }
        // y_ moves down by the ascent to the baseline, then by descent and leading to the next
        // line's top. Column 1 sits at x 0, so with an average width of 50 device pixels column 11
        // starts at x 500.
        y_ += metrics.ascent();
        painter_.drawText(metrics.averageCharWidth() * (column - 1), y_, text);
        y_ += metrics.descent() + metrics.leading();
        return true;
    }

    bool endDocument() override {
        // A document with no lines still opens the printer here, so the printer is both begun and
        // ended.
        if (!painter_.isActive() && !begin())
            return false;
        const bool ended = painter_.end() || refused();
        // Dropping the printer makes the next document start on a fresh QPrinter.
        printer_.reset();
        return ended;
    }

    QString failureReason() const override { return reason_; }

private:
    bool begin() {
        if (painter_.isActive())
            return true;
        printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
        y_ = 0;
        if (painter_.begin(printer_.get()))
            return true;
        // An empty printer name is taken to mean that no printer is installed. Otherwise the
        // refusal phrase names the printer.
        if (printer_->printerName().isEmpty())
            reason_ = QStringLiteral("aucune imprimante n'est installée");
        else
            refused();
        printer_.reset();
        return false;
    }

    // This reads printer_, so it must be called while a printer exists.
    bool refused() {
        reason_ =
            QStringLiteral("l'imprimante %1 a refusé l'impression").arg(printer_->printerName());
        return false;
    }

    std::unique_ptr<QPrinter> printer_;
    QPainter painter_;
    int y_ = 0;
    QString reason_;
};

class DesktopShell : public Shell {
public:
    void open(const QString& target) override { QDesktopServices::openUrl(QUrl(target)); }
};

} // namespace

std::unique_ptr<Services> makeRealServices(const QString& programFolder) {
    auto services = std::make_unique<Services>();
    services->programFolder = programFolder;
    services->prompter = std::make_unique<MessageBoxPrompter>();
    services->clock = std::make_unique<SystemClock>();
    services->printer = std::make_unique<DefaultPrinter>();
    services->help = makeHelpViewer();
    services->shell = std::make_unique<DesktopShell>();
    // _Exit skips every close handler and static destructor, as the Services contract for
    // endProgram describes.
    services->endProgram = [] {
        std::_Exit(0);
    };
    return services;
}

QString serialPortName(int n) {
    // The environment variable is named after n. When it is unset, n 2 gives COM2 on Windows and
    // /dev/ttyS1 elsewhere.
    const QByteArray fromEnvironment = qgetenv(QStringLiteral("CALVORA_COM%1").arg(n).toLatin1());
    if (!fromEnvironment.isEmpty())
        return QString::fromLocal8Bit(fromEnvironment);
#ifdef Q_OS_WIN
    return QStringLiteral("COM%1").arg(n);
#else
    return QStringLiteral("/dev/ttyS%1").arg(n - 1);
#endif
}

} // namespace platform
