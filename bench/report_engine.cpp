// Prints a call log through the report engine, in name order, into a text file, as the name
// listing's print button does: report_engine <database> <template> <output> [sort field...]
// (by default "+{Comm.Noms}" then "+{Comm.Num}").
#include "common/ReportEngine.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringList>

#include <cstdio>

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    if (argc < 4) {
        std::fprintf(stderr, "usage: report_engine <database> <template> <output> [sort...]\n");
        return 2;
    }
    const QString output = QString::fromLocal8Bit(argv[3]);
    QFile::remove(output);
    common::ReportEngine engine;
    QStringList sorts{QStringLiteral("+{Comm.Noms}"), QStringLiteral("+{Comm.Num}")};
    if (argc > 4) {
        sorts.clear();
        for (int i = 4; i < argc; ++i)
            sorts << QString::fromLocal8Bit(argv[i]);
    }
    for (int i = 0; i < sorts.size(); ++i)
        engine.setSortField(i, sorts.at(i));
    engine.setDataFile(0, QString::fromLocal8Bit(argv[1]));
    engine.setReportFileName(QString::fromLocal8Bit(argv[2]));
    engine.setPrintFileName(output);
    engine.setDestination(common::ReportEngine::ToFile);
    engine.setPrintFileType(common::ReportEngine::TextFile);
    if (engine.setAction(1) != common::ReportOk) {
        std::fprintf(stderr, "%d %s\n", engine.lastErrorNumber(),
                     engine.lastErrorMessage().toLocal8Bit().constData());
        return 1;
    }
    return 0;
}
