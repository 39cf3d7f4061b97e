// The program's paths written under the current user's key, redirected to a temporary folder.
#include "storage/Registry.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Turns forward slashes into the platform's separator, so expected paths can be compared with what
// the registry step stores.
QString native(const QString& path) {
    return QDir::toNativeSeparators(path);
}

} // namespace

class RegistryTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir store_;
    QString p_;

    // Builds a new settings object on every call; every test reads and writes through this
    // organisation and application pair, which is where the registry step is expected to write.
    static QSettings settings() {
        return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Calvora"),
                         QStringLiteral("Software"));
    }

private slots:
    void initTestCase() {
        QVERIFY(store_.isValid());
        // The folder name mixes accented capitals and a space, which accentedCapitalsLowered
        // relies on to see lowering applied to the whole path.
        p_ = store_.filePath(QStringLiteral("Programmes/ÉCOUTE Téléphone"));
    }

    void init() {
        // Redirects native user-scope settings into the temporary folder before each test
        // function, then wipes and syncs the key, so counts such as the 13 values start from an
        // empty store.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, store_.path());
        QSettings all = settings();
        all.clear();
        all.sync();
    }

    void thirteenValuesAfterTheStep() {
        storage::EnregistrerChemins(p_, QStringLiteral("Calvora"));
        QSettings written = settings();
        // Thirteen is one Software value, one Path, five folder paths and six file paths, matching
        // the rows of values_data.
        QCOMPARE(written.allKeys().size(), 13);
    }

    void values_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        const QString s = QDir::separator();
        // Every expected path is the native form of p_ lowercased, with lowercase subfolder and
        // file names joined by the native separator.
        const QString p = native(p_).toLower();
        QTest::newRow("Software") << "Software"
                                  << "calvora";
        QTest::newRow("Path") << "Path" << p;
        QTest::newRow("Path01") << "Path01" << p + s + "bdd";
        QTest::newRow("Path02") << "Path02" << p + s + "etat";
        QTest::newRow("Path03") << "Path03" << p + s + "help";
        QTest::newRow("Path04") << "Path04" << p + s + "print";
        QTest::newRow("Path05") << "Path05" << p + s + "text";
        QTest::newRow("File01") << "File01" << p + s + "help" + s + "calvora.hlp";
        QTest::newRow("File02") << "File02" << p + s + "etat" + s + "agenda.mdb";
        QTest::newRow("File03") << "File03" << p + s + "etat" + s + "etatagenda.rpt";
        QTest::newRow("File04") << "File04" << p + s + "etat" + s + "etatindex.rpt";
        QTest::newRow("File05") << "File05" << p + s + "etat" + s + "etatdate.rpt";
        QTest::newRow("File06") << "File06" << p + s + "etat" + s + "etatheure.rpt";
    }

    void values() {
        QFETCH(QString, name);
        QFETCH(QString, text);
        storage::EnregistrerChemins(p_, QStringLiteral("Calvora"));
        // Each row runs the step again on a freshly cleared store and checks one named value.
        QCOMPARE(settings().value(name).toString(), text);
    }

    void softwareIsTheNameGiven_data() {
        QTest::addColumn<QString>("executable");
        QTest::addColumn<QString>("software");
        QTest::newRow("plain") << "Calvora"
                               << "calvora";
        // A dot inside the name is not an extension: nothing more is cut.
        QTest::newRow("with a version") << "Calvora 4.11"
                                        << "calvora 4.11";
    }

    void softwareIsTheNameGiven() {
        QFETCH(QString, executable);
        QFETCH(QString, software);
        storage::EnregistrerChemins(p_, executable);
        QCOMPARE(settings().value(QStringLiteral("Software")).toString(), software);
    }

    void refusedWritesIgnored() {
        // A store under a plain file cannot be written, even by root.
        const QString blocker = store_.filePath(QStringLiteral("fichier"));
        QFile plain(blocker);
        QVERIFY(plain.open(QIODevice::WriteOnly));
        plain.close();
        // Points the store at a path below a regular file, so no folder can be made there for it.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                           blocker + QStringLiteral("/registre"));
        // Both writes must return without throwing; afterwards the test only checks that no store
        // appeared under the file.
        storage::EnregistrerChemins(p_, QStringLiteral("Calvora"));
        storage::EcrireChaine(QStringLiteral("Software\\Calvora\\Software"),
                              QStringLiteral("Essai"), QStringLiteral("texte"));
        QVERIFY(!QFileInfo::exists(blocker + QStringLiteral("/registre")));
    }

    void accentedCapitalsLowered() {
        storage::EnregistrerChemins(p_, QStringLiteral("Calvora"));
        const QString path = settings().value(QStringLiteral("Path")).toString();
        // Lowering must cover accented capitals, so the tail of the path is checked letter for
        // letter.
        QVERIFY2(path.endsWith(QStringLiteral("écoute téléphone")), qPrintable(path));
        QCOMPARE(settings().value(QStringLiteral("Software")).toString(),
                 QStringLiteral("calvora"));
        // Every stored value must already be lowercase, and none may name either of the two report
        // files checked here.
        for (const QString& key : settings().allKeys()) {
            const QString value = settings().value(key).toString();
            QCOMPARE(value, value.toLower());
            QVERIFY(!value.contains(QLatin1String("etatnum.rpt")));
            QVERIFY(!value.contains(QLatin1String("etatnom.rpt")));
        }
    }

    void otherValuesLeftAlone() {
        QSettings before = settings();
        before.setValue(QStringLiteral("Autre"), QStringLiteral("Garde"));
        // A stale Path is set beside an unrelated key: the step must overwrite the one and keep
        // the other.
        before.setValue(QStringLiteral("Path"), QStringLiteral("ancien"));
        before.sync();
        storage::EnregistrerChemins(p_, QStringLiteral("Calvora"));
        QCOMPARE(settings().value(QStringLiteral("Autre")).toString(), QStringLiteral("Garde"));
        QCOMPARE(settings().value(QStringLiteral("Path")).toString(), native(p_).toLower());
    }

    void nextStartLeavesTheStoreAsItIs() {
        storage::EnregistrerChemins(p_, QStringLiteral("Calvora"));
        const QString file = settings().fileName();
        // A fixed time well in the past, so any rewrite of the store by the second call would move
        // the modification time away from it.
        const QDateTime longAgo(QDate(2000, 1, 3), QTime(14, 5, 9), Qt::UTC);
        {
            QFile store(file);
            QVERIFY(store.open(QIODevice::ReadWrite));
            QVERIFY(store.setFileTime(longAgo, QFileDevice::FileModificationTime));
        }
        storage::EnregistrerChemins(p_, QStringLiteral("Calvora"));
        // Nothing changed, so nothing was written (nor synced to the disk).
        QCOMPARE(QFileInfo(file).lastModified().toUTC(), longAgo);
        QCOMPARE(settings().allKeys().size(), 13);
    }

    void ecrireChaineLowersAndCreatesTheKey() {
        // The key is given as a backslash-separated path; the value must land in the key that
        // settings() reads, with accented capitals and the cedilla lowered too.
        storage::EcrireChaine(QStringLiteral("Software\\Calvora\\Software"),
                              QStringLiteral("Essai"), QStringLiteral("ÀÉÎÕÜ Çà"));
        QCOMPARE(settings().value(QStringLiteral("Essai")).toString(), QStringLiteral("àéîõü çà"));
    }
};

QTEST_GUILESS_MAIN(RegistryTest)
#include "tst_registry.moc"
