#include "platform/LockedFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using platform::LockedFile;

class LockedFileTest : public QObject {
    Q_OBJECT
private slots:
    // While one writer holds the file, another gives up after its wait, with a reason; a look
    // reads it all the same.
    void secondWriterGivesUpAfterItsWait() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Calvora.txt"));
        LockedFile first;
        QString error;
        QVERIFY2(first.open(path, LockedFile::Access::WriteOrCreate, 0, error), qPrintable(error));
        QVERIFY(first.appendWhole("ligne\r\n", error));

        LockedFile second;
        QVERIFY(!second.open(path, LockedFile::Access::Write, 50, error));
        QVERIFY(!error.isEmpty());
        LockedFile look;
        QByteArray bytes;
        QVERIFY(look.open(path, LockedFile::Access::Look, 0, error));
        QVERIFY(look.readFrom(2, bytes, error));
        QCOMPARE(bytes, QByteArray("gne\r\n"));
    }

    // A file cut back keeps its start, and what is appended next follows it.
    void cutBackThenAppend() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Calvora.txt"));
        QString error;
        {
            LockedFile file;
            QVERIFY(!file.open(path, LockedFile::Access::Write, 0, error)); // no such file
            QVERIFY(file.open(path, LockedFile::Access::WriteOrCreate, 0, error));
            QVERIFY(file.appendWhole("un\r\ndeux", error));
            QVERIFY(file.cutBack(4, error));
            QVERIFY(file.appendWhole("trois\r\n", error));
            QCOMPARE(file.size(), qint64(11));
        }
        QFile written(path);
        QVERIFY(written.open(QIODevice::ReadOnly));
        QCOMPARE(written.readAll(), QByteArray("un\r\ntrois\r\n"));
    }
};

QTEST_GUILESS_MAIN(LockedFileTest)
#include "tst_lockedfile.moc"
