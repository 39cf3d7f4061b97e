/*
 * Tests calling::Directory against directory files prepared in temporary folders. It covers
 * reading in name order, refusal of every command when the file cannot be opened, moves that stop
 * at the ends and line selection. It also covers adds, changes and deletions, checked against what
 * the file holds afterwards. Most tests build an Opened, which creates the folder, constructs the
 * directory on its file and reloads it before any check. Lines are compared through linesOf,
 * records through Opened::current and the file itself through DirectoryFolder::stored. The last
 * test checks that DirectoryLines emits one rows-inserted, data-changed or reset signal each time
 * it is told of a change.
 */
#include "support/DirectoryFolder.h"

#include "calling/Directory.h"
#include "storage/Database.h"

#include <QFile>
#include <QSignalSpy>
#include <QTest>

#include <functional>

using calling::Directory;
using calling::DirectoryError;
using testing::Correspondent;

namespace {

// Stored in this order; in name order they read Bernard, Dupont, Martin.
const QList<Correspondent> Three{{"Martin", "01"}, {"Dupont", "02"}, {"Bernard", "03"}};

QStringList linesOf(const Directory& directory) {
    QStringList found;
    for (int line = 0; line < directory.lineCount(); ++line)
        found << directory.lineText(line);
    return found;
}

// A directory read from a folder of its own.
struct Opened {
    // folder is declared before directory, so the folder and its file exist before the directory
    // is constructed on directoryFile(). A reload error ends the whole run through qFatal, not
    // only the current test.
    explicit Opened(const QList<Correspondent>& correspondents = Three)
        : folder(correspondents)
        , directory(folder.directoryFile()) {
        const DirectoryError error = directory.reload();
        if (error)
            qFatal("%s", qPrintable(error->message()));
    }

    QStringList lines() const { return linesOf(directory); }
    // No current record gives an empty Correspondent, which then fails any comparison with a real
    // one. Correspondent takes the name first, while Agenda records are built number first, as in
    // the add and modify calls below.
    Correspondent current() const {
        const std::optional<common::Agenda> record = directory.current();
        return record ? Correspondent{record->Noms, record->Num} : Correspondent{};
    }

    testing::DirectoryFolder folder;
    Directory directory;
};

// A success, a null error, gives 0, so it can be compared with the expected engine error numbers
// as an int.
int errorNumber(const DirectoryError& error) {
    return error ? error->number() : 0;
}

} // namespace

class DirectoryObject : public QObject {
    Q_OBJECT

private slots:
    void readsInFrenchNameOrder();
    void unreadableFile_data();
    void unreadableFile();
    void movesStayWithinTheEnds();
    void emptyDirectoryHasNoRecordToMoveTo();
    void eachLineLeadsToItsOwnRecord();
    void addedCorrespondentComesLastAndCurrent();
    void refusedWritesChangeNothing_data();
    void refusedWritesChangeNothing();
    void changesReachTheCurrentRecordAnywhere();
    void deletedLineLeadsNowhere();
    void modelFollowsTheLines();
};

void DirectoryObject::readsInFrenchNameOrder() {
    Opened o({{"Martin", "01"}, {"dupont", "02"}, {"Émile", "03"}, {"Zoé", "04"}, {"abel", "05"}});
    QCOMPARE(o.lines(), QStringList({"abel", "dupont", "Émile", "Martin", "Zoé"}));
    QCOMPARE(o.directory.count(), 5);
    QCOMPARE(o.current(), (Correspondent{"abel", "05"}));
    QCOMPARE(o.directory.currentLine(), 0);
    QVERIFY(!o.directory.standsNowhere());
}

void DirectoryObject::unreadableFile_data() {
    QTest::addColumn<QByteArray>("content"); // of the directory file; none when empty
    QTest::addColumn<int>("error");
    QTest::newRow("missing") << QByteArray() << int(storage::EngineError::FileNotFound);
    QTest::newRow("no database") << QByteArray("pas une base de données\n")
                                 << int(storage::EngineError::NotADatabase);
}

void DirectoryObject::unreadableFile() {
    QFETCH(QByteArray, content);
    QFETCH(int, error);
    // Made so that no directory file is there: the "missing" row opens a path with no file, and
    // only the "no database" row writes one.
    testing::DirectoryFolder folder({}, false);
    if (!content.isEmpty()) {
        QFile file(folder.directoryFile());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    Directory directory(folder.directoryFile());
    const DirectoryError opening = directory.reload();
    QCOMPARE(errorNumber(opening), error);
    QVERIFY(!opening->message().isEmpty());
    QVERIFY(!directory.isOpen());
    QCOMPARE(directory.count(), 0);
    QCOMPARE(directory.lineCount(), 0);
    QVERIFY(!directory.current());
    // Every command answers with the error of the opening.
    const std::function<DirectoryError()> commands[] = {
        [&] { return directory.first(); },
        [&] { return directory.last(); },
        [&] { return directory.next(); },
        [&] { return directory.previous(); },
        [&] { return directory.selectLine(0); },
        [&] {
            // add and modify take an Agenda with the number first and the name second.
            return directory.add({"01", "Nom"});
        },
        [&] {
            return directory.modify({"01", "Nom"});
        },
        [&] { return directory.remove(); },
    };
    // Each command must fail with the same number and the same message as the opening, so a
    // directory that never opened refuses moves and writes alike.
    for (const auto& command : commands) {
        const DirectoryError refused = command();
        QCOMPARE(errorNumber(refused), error);
        QCOMPARE(refused->message(), opening->message());
    }
    // Reading a missing file must not create it.
    if (content.isEmpty())
        QVERIFY(!QFile::exists(folder.directoryFile()));
}

void DirectoryObject::movesStayWithinTheEnds() {
    Opened o;
    QCOMPARE(o.current().name, QStringLiteral("Bernard"));
    using Move = DirectoryError (Directory::*)();
    // Each step pairs a move with the name expected after it. next at Martin and previous at
    // Bernard leave the record where it is, yet each move must still report no error.
    const std::pair<Move, const char*> steps[] = {
        {&Directory::next, "Dupont"},   {&Directory::next, "Martin"},
        {&Directory::next, "Martin"},   {&Directory::previous, "Dupont"},
        {&Directory::first, "Bernard"}, {&Directory::previous, "Bernard"},
        {&Directory::last, "Martin"},   {&Directory::previous, "Dupont"},
    };
    for (const auto& [move, name] : steps) {
        QVERIFY(!(o.directory.*move)());
        QCOMPARE(o.current().name, QString::fromUtf8(name));
        // The current line must name the same record as current(), so the line and the record move
        // together.
        QCOMPARE(o.directory.lineText(o.directory.currentLine()), QString::fromUtf8(name));
    }
}

void DirectoryObject::emptyDirectoryHasNoRecordToMoveTo() {
    // The directory is open but empty. Here standsNowhere is true, while after a deletion it is
    // false, although currentLine is -1 in both cases.
    Opened o(QList<Correspondent>{});
    QVERIFY(o.directory.isOpen());
    QCOMPARE(o.directory.count(), 0);
    QVERIFY(o.directory.standsNowhere());
    QVERIFY(!o.directory.current());
    QCOMPARE(o.directory.currentLine(), -1);
    // Every move, change and deletion gives NoCurrentRecord; add is not in the list.
    for (const DirectoryError& error :
         {o.directory.first(), o.directory.last(), o.directory.next(), o.directory.previous(),
          o.directory.modify({"01", "Nom"}), o.directory.remove()})
        QCOMPARE(errorNumber(error), int(storage::EngineError::NoCurrentRecord));
}

void DirectoryObject::eachLineLeadsToItsOwnRecord() {
    // Names that are equal or differ only in case keep their stored order among themselves: Dupont
    // 05 before 06, then Martin 111, MARTIN 222, martin 333. Each line must lead to its own
    // number.
    const QList<Correspondent> stored{{"Martin", "111"},
                                      {"Dupont", "05"},
                                      {"MARTIN", "222"},
                                      {"martin", "333"},
                                      {"Dupont", "06"}};
    Opened o(stored);
    QCOMPARE(o.lines(), QStringList({"Dupont", "Dupont", "Martin", "MARTIN", "martin"}));
    const QList<Correspondent> expected{{"Dupont", "05"},
                                        {"Dupont", "06"},
                                        {"Martin", "111"},
                                        {"MARTIN", "222"},
                                        {"martin", "333"}};
    // The lines are walked from the end back, so a selection cannot depend on a step forward from
    // the line before.
    for (int line = o.directory.lineCount() - 1; line >= 0; --line) {
        QVERIFY(!o.directory.selectLine(line));
        QCOMPARE(o.current(), expected[line]);
        QCOMPARE(o.directory.currentLine(), line);
    }
    // A line that is not there leads nowhere: the current record stays.
    QCOMPARE(errorNumber(o.directory.selectLine(5)), int(storage::EngineError::NoCurrentRecord));
    QCOMPARE(errorNumber(o.directory.selectLine(-1)), int(storage::EngineError::NoCurrentRecord));
    QCOMPARE(o.current(), expected[0]);
}

void DirectoryObject::addedCorrespondentComesLastAndCurrent() {
    Opened o;
    QVERIFY(!o.directory.add({"04", "Aaron"}));
    QCOMPARE(o.lines(), QStringList({"Bernard", "Dupont", "Martin", "Aaron"}));
    QCOMPARE(o.directory.count(), 4);
    QCOMPARE(o.current(), (Correspondent{"Aaron", "04"}));
    QCOMPARE(o.directory.currentLine(), 3);
    QVERIFY(o.folder.stored().contains(Correspondent{"Aaron", "04"}));
    // first then last lands back on the added record, so its line takes part in moves like the
    // others.
    QVERIFY(!o.directory.first());
    QVERIFY(!o.directory.last());
    QCOMPARE(o.current(), (Correspondent{"Aaron", "04"}));
    // A change now reaches the new correspondent.
    QVERIFY(!o.directory.modify({"04 05", "Aaron Blanc"}));
    QVERIFY(o.folder.stored().contains(Correspondent{"Aaron Blanc", "04 05"}));
    QCOMPARE(o.lines().last(), QStringLiteral("Aaron Blanc"));
    // Only a reload puts the renamed record in name order, as the first line.
    QVERIFY(!o.directory.reload());
    QCOMPARE(o.lines(), QStringList({"Aaron Blanc", "Bernard", "Dupont", "Martin"}));
}

void DirectoryObject::refusedWritesChangeNothing_data() {
    QTest::addColumn<bool>("adding");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("number");
    QTest::addColumn<int>("error");
    // In each row the engine refuses the write. Number 02 belongs to Dupont, and 01 belongs to
    // Martin when Bernard is changed. A 31-character name and a 15-digit number are refused as too
    // long.
    QTest::newRow("add, number already there") << true << "Zoé"
                                               << "02" << int(storage::EngineError::DuplicateKey);
    QTest::newRow("add, name too long")
        << true << QString(31, QLatin1Char('n')) << "09" << int(storage::EngineError::TextTooLong);
    QTest::newRow("change, number already there")
        << false << "Bernard"
        << "01" << int(storage::EngineError::DuplicateKey);
    QTest::newRow("change, number too long") << false << "Bernard" << QString(15, QLatin1Char('7'))
                                             << int(storage::EngineError::TextTooLong);
}

void DirectoryObject::refusedWritesChangeNothing() {
    QFETCH(bool, adding);
    QFETCH(QString, name);
    QFETCH(QString, number);
    QFETCH(int, error);
    Opened o;
    const QList<Correspondent> before = o.folder.stored();
    const common::Agenda record{number, name};
    // modify acts on the current record, which is Bernard after the opening; this is why the
    // change rows keep his name.
    const DirectoryError refused = adding ? o.directory.add(record) : o.directory.modify(record);
    QCOMPARE(errorNumber(refused), error);
    // After a refusal the file, the lines, the count and the current record must all be as before.
    QCOMPARE(o.folder.stored(), before);
    QCOMPARE(o.lines(), QStringList({"Bernard", "Dupont", "Martin"}));
    QCOMPARE(o.directory.count(), 3);
    QCOMPARE(o.current(), (Correspondent{"Bernard", "03"}));
    // The directory goes on working.
    QVERIFY(!o.directory.next());
    QVERIFY(!o.directory.modify({"02", "Durand"}));
    QVERIFY(o.folder.stored().contains(Correspondent{"Durand", "02"}));
}

// The engine's set is moved onto the current record only for a change or a deletion, from
// wherever it stood: each must reach the record the directory shows.
void DirectoryObject::changesReachTheCurrentRecordAnywhere() {
    // The test relies on line i showing many[i]: each rename is then mirrored in many at the same
    // index and compared with the file.
    QList<Correspondent> many = testing::numberedCorrespondents(300);
    Opened o(many);
    // The lines jump back and forth and include the neighbours 150/151 and 289/290, so each change
    // follows a move of the set in either direction.
    for (const int line : {150, 10, 290, 289, 0, 299, 151}) {
        QVERIFY(!o.directory.selectLine(line));
        const Correspondent shown = o.current();
        QVERIFY(!o.directory.modify({shown.number, shown.name + QStringLiteral(" bis")}));
        many[line].name += QStringLiteral(" bis");
    }
    QCOMPARE(o.folder.stored(), many);
    QVERIFY(!o.directory.selectLine(200));
    QVERIFY(!o.directory.remove());
    QVERIFY(!o.directory.selectLine(250));
    QVERIFY(!o.directory.remove());
    // 250 is removed before 200 so that the first removal does not shift the index of the second
    // in many.
    many.removeAt(250);
    many.removeAt(200);
    QCOMPARE(o.folder.stored(), many);
}

void DirectoryObject::deletedLineLeadsNowhere() {
    Opened o;
    QVERIFY(!o.directory.selectLine(1)); // Dupont
    QVERIFY(!o.directory.remove());
    QCOMPARE(o.directory.count(), 2);
    QCOMPARE(o.folder.stored(), (QList<Correspondent>{{"Martin", "01"}, {"Bernard", "03"}}));
    // After the deletion there is no current record and no current line, yet standsNowhere stays
    // false, unlike in an empty directory.
    QVERIFY(!o.directory.current());
    QCOMPARE(o.directory.currentLine(), -1);
    QVERIFY(!o.directory.standsNowhere());
    QCOMPARE(errorNumber(o.directory.remove()), int(storage::EngineError::NoCurrentRecord));
    QCOMPARE(errorNumber(o.directory.modify({"02", "Durand"})),
             int(storage::EngineError::NoCurrentRecord));
    // The deleted record keeps its line in the list, and selecting that line gives
    // NoCurrentRecord.
    QCOMPARE(o.lines(), QStringList({"Bernard", "Dupont", "Martin"}));
    QCOMPARE(errorNumber(o.directory.selectLine(1)), int(storage::EngineError::NoCurrentRecord));
    // After the gap the record that followed the deleted one takes its place.
    QVERIFY(!o.directory.next());
    QCOMPARE(o.current(), (Correspondent{"Martin", "01"}));
    QCOMPARE(o.directory.currentLine(), 2);
    // previous from Martin steps over the gap back to Bernard.
    QVERIFY(!o.directory.previous());
    QCOMPARE(o.current(), (Correspondent{"Bernard", "03"}));
    // The lines after the deleted one still lead to their records, and changes reach them.
    QVERIFY(!o.directory.selectLine(2));
    QVERIFY(!o.directory.modify({"01", "Martine"}));
    QCOMPARE(o.folder.stored(), (QList<Correspondent>{{"Martine", "01"}, {"Bernard", "03"}}));
    QCOMPARE(o.lines(), QStringList({"Bernard", "Dupont", "Martine"}));
    // Deleting the last record: a step back reaches the one before.
    QVERIFY(!o.directory.remove());
    QVERIFY(!o.directory.previous());
    QCOMPARE(o.current(), (Correspondent{"Bernard", "03"}));
    // Removing the only record left leaves a count of 0, and previous then finds nothing to reach.
    QVERIFY(!o.directory.remove());
    QCOMPARE(o.directory.count(), 0);
    QCOMPARE(errorNumber(o.directory.previous()), int(storage::EngineError::NoCurrentRecord));
    QVERIFY(!o.directory.current());
}

void DirectoryObject::modelFollowsTheLines() {
    Opened o;
    // The model shows the directory's lines but changes only when told. Each step writes through
    // the directory and then calls the matching model method, which must emit one signal.
    calling::DirectoryLines model(o.directory);
    QCOMPARE(model.rowCount(), 3);
    QCOMPARE(model.index(2).data().toString(), QStringLiteral("Martin"));
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);

    QVERIFY(!o.directory.add({"04", "Aaron"}));
    model.linesAppended();
    QCOMPARE(inserted.size(), 1);
    // rowsInserted carries the first and last rows, here the single appended row 3.
    QCOMPARE(inserted.first().at(1).toInt(), 3);
    QCOMPARE(inserted.first().at(2).toInt(), 3);
    QCOMPARE(model.rowCount(), 4);
    QCOMPARE(model.index(3).data().toString(), QStringLiteral("Aaron"));

    QVERIFY(!o.directory.selectLine(1));
    QVERIFY(!o.directory.modify({"02", "Durand"}));
    // lineRenamed takes a line number, here currentLine() for Durand, which is 1.
    model.lineRenamed(o.directory.currentLine());
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed.first().at(0).toModelIndex().row(), 1);
    QCOMPARE(model.index(1).data().toString(), QStringLiteral("Durand"));

    // beginReload and endReload around reload give one modelReset, after which Aaron sorts first.
    model.beginReload();
    QVERIFY(!o.directory.reload());
    model.endReload();
    QCOMPARE(reset.size(), 1);
    QCOMPARE(model.rowCount(), 4);
    QCOMPARE(model.index(0).data().toString(), QStringLiteral("Aaron"));
    // Row 4 is past the last of the four rows, so its data is invalid.
    QVERIFY(!model.index(4).data().isValid());
}

QTEST_MAIN(DirectoryObject)
#include "tst_directory_object.moc"
