// The start-up's data check over a temporary program folder.
#include "app/StartUp.h"
#include "storage/Database.h"
#include "storage/Paths.h"

#include "support/TestServices.h"

#include <QTemporaryDir>
#include <QtTest>

#include <sqlite3.h>

using platform::AnswerNo;
using platform::AnswerYes;
using platform::Buttons;
using platform::Icon;

namespace {

// The messages use CR LF breaks on every platform, so the expected texts are built with them.
const QString R = QStringLiteral("\r\n");

// "répertoire P\Bdd\" with the platform's separator.
QString folderShown(const QString& p, const QString& folder) {
    // The folder is shown with native separators and a trailing separator, as the messages print
    // it.
    return QDir::toNativeSeparators(p) + QDir::separator() + folder + QDir::separator();
}

QString callLogText(const QString& p) {
    return "Le fichier \"CALVORA.MDB\" n'a pas été trouvé dans le" + R + "répertoire " +
           folderShown(p, "Bdd") + R + R + "La base de données va être créée." + R + R +
           "ATTENTION : Si un seul fichier est créé, il ne va" + R +
           "                        plus être synchronisé avec l'autre." + R + R +
           "Vérifiez bien que les deux Fichiers-Rapport sont supprimés." + R + R +
           "Appuyez sur \"Oui\" pour continuer ou \"Non\" pour quitter";
}

QString directoryText(const QString& p) {
    return "Le fichier \"AGENDA.MDB\" n'a pas été trouvé dans le" + R + "répertoire " +
           folderShown(p, "Bdd") + R + R + "Ce fichier est nécessaire pour afficher la liste" + R +
           "de correspondants à appeler." + R + R + "Agenda.mdb va être créée, et il faudra." + R +
           "saisir les correspondants manuellement." + R + R +
           "Dans le cas contraire, récupérez Agenda.mdb" + R + "pour obtenir la liste originale." +
           R + R + "Appuyez sur \"Oui\" pour continuer ou \"Non\" pour quitter";
}

QString templateText(const QString& p) {
    // This text ends with two line breaks and the help text with one; QCOMPARE needs the exact
    // ending.
    return "Un des fichiers \"ETATxxxxx.RPT\" n'a pas été trouvé dans" + R + "le répertoire " +
           folderShown(p, "Etat") + R + R + "Cet état est absolument nécessaire pour obtenir" + R +
           "une impression" + R + R + "Le programme va s'arrêter pour permettre de" + R +
           "récupérer le fichier manquant." + R + R +
           "Dès que c'est fait, il faudra relancer \"CALVORA\"." + R + R;
}

QString helpText(const QString& p) {
    return "Le fichier \"CALVORA.HLP\" n'a pas été trouvé dans" + R + "le répertoire " +
           folderShown(p, "Help") + R + R + "Ce fichier est nécessaire pour obtenir l'aide" + R +
           "et des aides sur différentes rubriques." + R + R +
           "Le programme va s'arrêter pour vous permettre" + R +
           "de le récuprérer et de relancer \"CALVORA\"." + R;
}

// These are the six templates the check looks for; init creates each one empty in Etat.
const QStringList Templates{"EtatAgenda.rpt", "EtatIndex.rpt", "EtatNum.rpt",
                            "EtatNom.rpt",    "EtatDate.rpt",  "EtatHeure.rpt"};

bool holdsTable(const QString& path, const QString& table) {
    try {
        // This is true only when the file opens as a database, has that table, and the table is
        // empty, as after a fresh creation. Any EngineError gives false.
        return storage::Database::open(path)->openTable(table).recordCount() == 0;
    } catch (const storage::EngineError&) {
        return false;
    }
}

} // namespace

class ControlerFichiersTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> dir_;
    QString p_; // the program folder, with an accented capital in its name
    std::unique_ptr<testing::TestServices> test_;

    void touch(const QString& folder, const QString& name) {
        // Parent folders are made first. A QVERIFY failure here returns only from this helper, but
        // it is still recorded against the running test.
        QVERIFY(QDir(p_).mkpath(folder));
        QFile file(p_ + '/' + folder + '/' + name);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }

    // The result is true when the start-up may go on.
    bool run() { return app::ControlerFichiers(*test_->services); }

    // The messages the test prompter recorded, in the order they were shown.
    const QList<testing::ShownMessage>& shown() const { return test_->prompter->messages; }

private slots:
    void init() {
        // Each test starts with an empty Bdd folder, all templates and the help file present, and
        // new services; the two databases exist only if the test creates them.
        dir_ = std::make_unique<QTemporaryDir>();
        p_ = dir_->filePath(QStringLiteral("Écoute Calvora"));
        QVERIFY(QDir().mkpath(p_ + "/Bdd"));
        for (const QString& name : Templates)
            touch(QStringLiteral("Etat"), name);
        touch(QStringLiteral("Help"), QStringLiteral("Calvora.hlp"));
        test_ = std::make_unique<testing::TestServices>(p_);
    }

    void everythingThere() {
        storage::createCallLog(storage::callLogPath(p_));
        storage::createDirectory(storage::directoryPath(p_));
        QVERIFY(run());
        QVERIFY(shown().isEmpty());
        QCOMPARE(test_->endCalls, 0);
    }

    void bothMissingYesTwice() {
        // No answers are queued, and the test expects both creations to go ahead: the call log is
        // asked about first, then the directory.
        QVERIFY(run());
        QCOMPARE(shown().size(), 2);
        QCOMPARE(shown()[0].text, callLogText(p_));
        QCOMPARE(shown()[0].title, QStringLiteral("Erreur de Lecture de CALVORA.MDB..."));
        QCOMPARE(shown()[0].buttons, Buttons::YesNo);
        QCOMPARE(shown()[0].icon, Icon::Question);
        QCOMPARE(shown()[1].text, directoryText(p_));
        QCOMPARE(shown()[1].title, QStringLiteral("Erreur de Lecture de l'Agenda !..."));
        QCOMPARE(shown()[1].buttons, Buttons::YesNo);
        QCOMPARE(shown()[1].icon, Icon::Question);
        QCOMPARE(test_->endCalls, 0);
        QVERIFY(holdsTable(storage::callLogPath(p_), "Comm"));
        QVERIFY(holdsTable(storage::directoryPath(p_), "Agenda"));
    }

    void callLogNo() {
        test_->prompter->answers = {AnswerNo};
        // A No to the first question stops the check before the directory question, calls end once
        // and creates neither file.
        QVERIFY(!run());
        QCOMPARE(shown().size(), 1);
        QCOMPARE(test_->endCalls, 1);
        QVERIFY(!QFileInfo::exists(storage::callLogPath(p_)));
        QVERIFY(!QFileInfo::exists(storage::directoryPath(p_)));
    }

    void callLogYesDirectoryNoThenNextStart() {
        test_->prompter->answers = {AnswerYes, AnswerNo};
        QVERIFY(!run());
        QCOMPARE(shown().size(), 2);
        QCOMPARE(test_->endCalls, 1);
        QVERIFY(holdsTable(storage::callLogPath(p_), "Comm"));
        QVERIFY(!QFileInfo::exists(storage::directoryPath(p_)));

        // The next start asks only about the directory.
        test_ = std::make_unique<testing::TestServices>(p_);
        QVERIFY(run());
        QCOMPARE(shown().size(), 1);
        QCOMPARE(shown()[0].text, directoryText(p_));
        QCOMPARE(test_->endCalls, 0);
    }

    void templateMissing_data() {
        QTest::addColumn<QString>("name");
        for (const QString& name : Templates)
            QTest::newRow(qPrintable(name)) << name;
    }

    void templateMissing() {
        QFETCH(QString, name);
        storage::createCallLog(storage::callLogPath(p_));
        storage::createDirectory(storage::directoryPath(p_));
        // With both databases present, one missing template gives a single OK message with an
        // exclamation icon, and then the end.
        QVERIFY(QFile::remove(storage::templatePath(p_, name)));
        QFile::remove(storage::helpPath(p_)); // not looked for after the templates
        QVERIFY(!run());
        QCOMPARE(shown().size(), 1);
        QCOMPARE(shown()[0].text, templateText(p_));
        QCOMPARE(shown()[0].title, QStringLiteral("Erreur de Lecture d'un Etat !..."));
        QCOMPARE(shown()[0].buttons, Buttons::Ok);
        QCOMPARE(shown()[0].icon, Icon::Exclamation);
        QCOMPARE(test_->endCalls, 1);
    }

    void templatesAskedAfterCreations() {
        QVERIFY(QFile::remove(storage::templatePath(p_, "EtatHeure.rpt")));
        // The two creation questions come first, and the template message is third; both databases
        // were already created before the stop.
        QVERIFY(!run());
        QCOMPARE(shown().size(), 3);
        QCOMPARE(shown()[2].text, templateText(p_));
        QVERIFY(holdsTable(storage::callLogPath(p_), "Comm"));
        QVERIFY(holdsTable(storage::directoryPath(p_), "Agenda"));
    }

    void helpMissing() {
        storage::createCallLog(storage::callLogPath(p_));
        storage::createDirectory(storage::directoryPath(p_));
        QVERIFY(QFile::remove(storage::helpPath(p_)));
        QVERIFY(!run());
        QCOMPARE(shown().size(), 1);
        QCOMPARE(shown()[0].text, helpText(p_));
        QCOMPARE(shown()[0].title, QStringLiteral("Erreur de Lecture du Fichier d'Aide !..."));
        QCOMPARE(shown()[0].buttons, Buttons::Ok);
        QCOMPARE(shown()[0].icon, Icon::Exclamation);
        QCOMPARE(test_->endCalls, 1);
    }

    void folderInPlaceOfAFile_data() {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("name");
        QTest::newRow("template") << "Etat"
                                  << "EtatNum.rpt";
        QTest::newRow("help") << "Help"
                              << "Calvora.hlp";
    }

    void folderInPlaceOfAFile() {
        QFETCH(QString, folder);
        QFETCH(QString, name);
        storage::createCallLog(storage::callLogPath(p_));
        storage::createDirectory(storage::directoryPath(p_));
        const QString path = p_ + '/' + folder + '/' + name;
        QVERIFY(QFile::remove(path));
        // A folder at a file's path counts as missing: the run fails and end is called.
        QVERIFY(QDir().mkpath(path));
        QVERIFY(!run());
        QCOMPARE(test_->endCalls, 1);
    }

    // Only a damaged file is to be moved aside: a new, empty log would then take the place of
    // a sound one that another program merely holds.
    void refusedDatabaseAdvice_data() {
        QTest::addColumn<bool>("locked"); // else damaged
        QTest::newRow("damaged") << false;
        QTest::newRow("locked by another program") << true;
    }

    void refusedDatabaseAdvice() {
        QFETCH(bool, locked);
        const QString path = storage::callLogPath(p_);
        storage::createDirectory(storage::directoryPath(p_));
        sqlite3* holder = nullptr;
        // The holder takes an exclusive lock and keeps a write transaction open, so the check
        // cannot read the file.
        if (locked) {
            storage::createCallLog(path);
            QCOMPARE(sqlite3_open(QFile::encodeName(path).constData(), &holder), SQLITE_OK);
            QCOMPARE(sqlite3_exec(holder,
                                  "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; "
                                  "UPDATE Comm SET Num = Num;",
                                  nullptr, nullptr, nullptr),
                     SQLITE_OK);
        } else {
            QFile damaged(path);
            QVERIFY(damaged.open(QIODevice::WriteOnly));
            // The 16-byte SQLite header followed by 2048 filler bytes looks like a database but
            // cannot be read as one.
            damaged.write(QByteArray("SQLite format 3\0", 16) + QByteArray(2048, 'x'));
        }
        const bool ran = run();
        // The holder is closed before any check can return early. sqlite3_close on null, in the
        // damaged case, does nothing.
        sqlite3_close(holder);
        QVERIFY(!ran);
        QCOMPARE(shown().size(), 1);
        const QString text = shown()[0].text;
        // The advice to move the file aside appears only for the damaged file, and the remark
        // about another program only for the locked one.
        QCOMPARE(text.contains(QStringLiteral("Déplacez ou renommez ce fichier")), !locked);
        QCOMPARE(text.contains(QStringLiteral("utilisé par un autre programme")), locked);
        QVERIFY(text.endsWith(QStringLiteral("Le programme va s'arrêter.")));
        QCOMPARE(test_->endCalls, 1);
    }

    void folderNamedLikeTheCallLog() {
        // A folder at the call log's path makes the creation fail after its question. A second,
        // OK-only message then names that path, and the start stops before the directory is
        // created.
        QVERIFY(QDir().mkpath(storage::callLogPath(p_)));
        QVERIFY(!run());
        QCOMPARE(shown().size(), 2);
        QCOMPARE(shown()[0].text, callLogText(p_));
        const QString failure = shown()[1].text;
        QVERIFY2(failure.contains(QDir::toNativeSeparators(storage::callLogPath(p_))),
                 qPrintable(failure));
        QCOMPARE(shown()[1].buttons, Buttons::Ok);
        QCOMPARE(shown()[1].title, QStringLiteral("Calvora"));
        QCOMPARE(test_->endCalls, 1);
        QVERIFY(QFileInfo(storage::callLogPath(p_)).isDir());
        QVERIFY(!QFileInfo::exists(storage::directoryPath(p_)));
    }
};

QTEST_GUILESS_MAIN(ControlerFichiersTest)
#include "tst_controlerfichiers.moc"
