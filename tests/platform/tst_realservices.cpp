// The program's own message boxes, as the user meets them.
#include "platform/Services.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QMessageBox>
#include <QPrinterInfo>
#include <QTimer>
#include <QtTest>

#include <functional>

using platform::AnswerNo;
using platform::AnswerOk;
using platform::AnswerYes;
using platform::Buttons;

namespace {

// What the box did under Escape and its close box, seen while it was up.
struct Seen {
    // Set only once the timer found a message box up, so the later checks cannot pass with no box
    // seen.
    bool shown = false;
    // Whether the box offers a title-bar close button.
    bool closeBox = false;
    bool upAfterEscape = false;
    bool upAfterClose = false;
};

} // namespace

class RealServicesTest : public QObject {
    Q_OBJECT

private slots:
    void escapeAndCloseBox_data() {
        QTest::addColumn<Buttons>("buttons");
        QTest::addColumn<int>("clicked"); // the button pressed once Escape and close are tried
        QTest::addColumn<bool>("staysUp");
        QTest::addColumn<int>("answer");
        // A Yes/No box must ignore Escape and closing and show no close button; an OK box closes
        // on Escape and answers OK.
        QTest::newRow("Oui/Non ignores them, then Oui")
            << Buttons::YesNo << int(QMessageBox::Yes) << true << AnswerYes;
        QTest::newRow("Oui/Non ignores them, then Non")
            << Buttons::YesNo << int(QMessageBox::No) << true << AnswerNo;
        QTest::newRow("OK closes on Escape")
            << Buttons::Ok << int(QMessageBox::Ok) << false << AnswerOk;
    }

    void escapeAndCloseBox() {
        QFETCH(Buttons, buttons);
        QFETCH(int, clicked);
        QFETCH(bool, staysUp);
        QFETCH(int, answer);
        auto services = platform::makeRealServices(QDir::tempPath());
        Seen seen;
        // message() blocks in the box's modal loop until it is answered, so the timer fires from
        // inside that loop and drives the box from there.
        QTimer::singleShot(0, this, [&seen, clicked] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            // With no message box up, seen.shown stays false and the check after message() fails.
            if (!box)
                return;
            seen.shown = true;
            seen.closeBox = box->windowFlags().testFlag(Qt::WindowCloseButtonHint);
            QTest::keyClick(box, Qt::Key_Escape);
            seen.upAfterEscape = box->isVisible();
            if (box->isVisible()) {
                // A synthetic close event stands in for the title-bar close button, which a test
                // cannot click.
                QCloseEvent close;
                QApplication::sendEvent(box, &close);
                seen.upAfterClose = box->isVisible();
            }
            // A box still up is answered with the row's button; the OK box is already gone after
            // Escape.
            if (box->isVisible())
                box->button(QMessageBox::StandardButton(clicked))->click();
        });
        const int given = services->prompter->message(
            QStringLiteral("Appuyez sur \"Oui\" pour continuer ou \"Non\" pour quitter"), buttons,
            platform::Icon::Question, QStringLiteral("Erreur de Lecture de CALVORA.MDB..."));
        QVERIFY(seen.shown);
        QCOMPARE(seen.closeBox, !staysUp);
        QCOMPARE(seen.upAfterEscape, staysUp);
        QCOMPARE(seen.upAfterClose, staysUp);
        // The value returned is the platform's answer constant for the button pressed, or OK for
        // Escape on an OK box.
        QCOMPARE(given, answer);
    }

    // Without a printer nothing is printed, and the reason says so.
    void noPrinterIsTold() {
        if (!QPrinterInfo::availablePrinters().isEmpty())
            QSKIP("a printer is installed on this machine");
        auto services = platform::makeRealServices(QDir::tempPath());
        // Declares the warning QPainter gives when printing cannot begin; QTest then hides it and
        // fails the test if it is never emitted.
        QTest::ignoreMessage(QtWarningMsg, "QPainter::begin(): Returned false");
        QVERIFY(!services->printer->printLine(QStringLiteral("ligne"), 3));
        QCOMPARE(services->printer->failureReason(),
                 QStringLiteral("aucune imprimante n'est installée"));
    }
};

// QTEST_MAIN creates a full application object, which the message boxes need.
QTEST_MAIN(RealServicesTest)
#include "tst_realservices.moc"
