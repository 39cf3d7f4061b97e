// The name and number boxes of the directory after a real message box: the focus arriving in a
// box selects its whole text, so that what is typed replaces the old name.
#include "support/CallingFrame.h"
#include "support/DirectoryFolder.h"

#include "calling/Agenda.h"
#include "platform/Services.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <sqlite3.h>

using testing::Correspondent;

namespace {

const QString Incomplete = QStringLiteral("Enregistrement incomplet dans cette Base de Données.");
const QString LengthReached = QStringLiteral("La longueur de l'enregistrement est atteinte.");

const QList<Correspondent> Bernard{{QStringLiteral("Bernard"), QStringLiteral("03 45 67")}};

// A correspondent without a number, as a file written by another tool may hold one: the program
// itself never stores an empty field.
void storeWithoutNumber(const QString& directoryFile, const QString& name) {
    sqlite3* database = nullptr;
    QCOMPARE(sqlite3_open(directoryFile.toUtf8().constData(), &database), SQLITE_OK);
    sqlite3_exec(database, "PRAGMA ignore_check_constraints = ON", nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(database, "INSERT INTO Agenda (Num, Noms) VALUES ('', ?)", -1, &insert,
                       nullptr);
    const QByteArray utf8 = name.toUtf8();
    sqlite3_bind_text(insert, 1, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    const int result = sqlite3_step(insert);
    sqlite3_finalize(insert);
    sqlite3_close(database);
    QCOMPARE(result, SQLITE_DONE);
}

// Answers every real message box as the user does, by a click on its OK button, and keeps
// their texts.
class MessageCloser : public QObject {
public:
    MessageCloser() {
        timer_.setInterval(10);
        connect(&timer_, &QTimer::timeout, this, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            texts << box->text();
            QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
        });
        timer_.start();
    }

    QStringList texts;

private:
    QTimer timer_;
};

void click(QWidget* widget) {
    QTest::mouseClick(widget, Qt::LeftButton);
}

// The window made active, as the user working in it has it.
bool activate(QWidget& window) {
    window.activateWindow();
    return QTest::qWaitForWindowActive(&window);
}

// The directory opened with the real message boxes, and so with what the platform does with the
// activation as one closes.
calling::Agenda& openWithRealBoxes(testing::CallingFrame& frame) {
    frame.test.services->prompter =
        std::move(platform::makeRealServices(frame.services().programFolder)->prompter);
    return frame.open<calling::Agenda>(frame.session);
}

} // namespace

class DirectoryFocus : public QObject {
    Q_OBJECT

private slots:
    void typedNameReplacesOldOneAfterMessage_data();
    void typedNameReplacesOldOneAfterMessage();
    void typingGoesOnAfterLengthWarning();
};

void DirectoryFocus::typedNameReplacesOldOneAfterMessage_data() {
    QTest::addColumn<QString>("incomplete"); // the name stored without a number
    QTest::addColumn<bool>("clickedWhileModifying");
    // "abel" comes before Bernard: the load shows it, and tells that it is incomplete.
    QTest::newRow("message at the load") << "abel" << false;
    // "zazie" comes after: its line, clicked while Bernard is being modified.
    QTest::newRow("message while modifying") << "zazie" << true;
}

void DirectoryFocus::typedNameReplacesOldOneAfterMessage() {
    QFETCH(QString, incomplete);
    QFETCH(bool, clickedWhileModifying);
    testing::DirectoryFolder folder(Bernard);
    storeWithoutNumber(folder.directoryFile(), incomplete);
    testing::CallingFrame frame(folder.path());
    // At start-up the load's message comes before any window is active; a later one finds the
    // directory active.
    if (clickedWhileModifying)
        QVERIFY(activate(frame.host));
    MessageCloser closer;
    calling::Agenda& agenda = openWithRealBoxes(frame);

    click(agenda.cmdModifier);
    if (clickedWhileModifying) {
        QListView* list = agenda.List1;
        const QModelIndex last = list->model()->index(list->model()->rowCount() - 1, 0);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(last).center());
    }
    QCOMPARE(closer.texts, QStringList{Incomplete});
    QCOMPARE(agenda.Text1->text(), incomplete);

    // The number typed, then Shift+Tab from the number into the name box.
    click(agenda.Text2);
    QTest::keyClicks(agenda.Text2, QStringLiteral("0102"));
    QTest::keyClick(agenda.Text2, Qt::Key_Tab, Qt::ShiftModifier);
    QCOMPARE(agenda.Text1->selectedText(), incomplete);
    QTest::keyClicks(agenda.Text1, QStringLiteral("Zzz Test"));
    QCOMPARE(agenda.Text1->text(), QStringLiteral("Zzz Test"));
    click(agenda.cmdEnregistrer);

    QVERIFY(folder.stored().contains(Correspondent{QStringLiteral("Zzz Test"), "0102"}));
    QVERIFY(!folder.stored().contains(Correspondent{incomplete, ""}));
}

// "Continuez la saisie": once the window has the activation back, as a window manager gives it
// after the warning, the next key goes on after the name; the focus coming back is no arrival.
void DirectoryFocus::typingGoesOnAfterLengthWarning() {
    testing::DirectoryFolder folder(Bernard);
    testing::CallingFrame frame(folder.path());
    QVERIFY(activate(frame.host));
    MessageCloser closer;
    calling::Agenda& agenda = openWithRealBoxes(frame);

    click(agenda.cmdModifier);
    QTest::keyClick(agenda.Text1, Qt::Key_End);
    const QString full = QStringLiteral("Bernard") + QString(25, QLatin1Char('a'));
    QTest::keyClicks(agenda.Text1, QString(25, QLatin1Char('a')));
    QCOMPARE(agenda.Text1->text(), full);
    QVERIFY(closer.texts.isEmpty());
    QTest::keyClick(agenda.Text1, Qt::Key_B);
    QCOMPARE(closer.texts.size(), 1);
    QVERIFY(closer.texts.first().startsWith(LengthReached));

    QVERIFY(activate(frame.host));
    QTest::keyClick(agenda.Text1, Qt::Key_C);
    QCOMPARE(agenda.Text1->text(), full + QStringLiteral("bc"));
}

QTEST_MAIN(DirectoryFocus)
#include "tst_directoryfocus.moc"
