// Opens the name listing's dynaset over a call log and reads every field of every record:
// dynaset_open <file>. Prints the times of the opening and of the whole pass.
#include "storage/Database.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    // Any argument count other than exactly one file is a usage error with status 2, kept apart
    // from engine failures, which end with status 1.
    if (argc != 2) {
        std::fprintf(stderr, "usage: dynaset_open <file>\n");
        return 2;
    }
    try {
        QElapsedTimer timer;
        timer.start();
        auto database = storage::Database::open(QString::fromLocal8Bit(argv[1]));
        storage::Recordset set = database->openDynaset(
            QStringLiteral("SELECT Idx, Num, Noms, Dates, Heures, Durees FROM Comm ORDER BY "
                           "Noms, Num, Idx"));
        // Taken before the first record is read, so "open" times only the opening of the file and
        // of the dynaset, and the total adds the full pass over the records.
        const qint64 opened = timer.nsecsElapsed();
        const int fields = set.fieldCount();
        long long records = 0;
        long long characters = 0;
        while (!set.eof()) {
            for (int i = 0; i < fields; ++i)
                characters += set.field(i).toString().size();
            ++records;
            set.moveNext();
        }
        const qint64 total = timer.nsecsElapsed();
        // The records counted by walking the set are printed beside its own recordCount, so the
        // two figures can be compared.
        std::printf("records %lld (count %d), characters %lld\n", records, set.recordCount(),
                    characters);
        std::printf("open %.3f s, open and read %.3f s\n", double(opened) / 1e9,
                    double(total) / 1e9);
    } catch (const storage::EngineError& error) {
        std::fprintf(stderr, "%d %s\n", error.number(), error.message().toLocal8Bit().constData());
        return 1;
    }
    return 0;
}
