#pragma once

#include <QDir>
#include <QString>
#include <QStringList>

namespace storage {

// The data folders under the program folder, in the order the start-up makes sure of them.
inline const QStringList DataFolders{QStringLiteral("Bdd"), QStringLiteral("Help"),
                                     QStringLiteral("Etat"), QStringLiteral("ReportText"),
                                     QStringLiteral("Print")};

inline const QString CallLogFile = QStringLiteral("Calvora.mdb");
inline const QString DirectoryFile = QStringLiteral("Agenda.mdb");
inline const QString HelpFile = QStringLiteral("Calvora.hlp");
inline const QString ReportTextFile = QStringLiteral("Calvora.txt");
inline const QString CursorFile = QStringLiteral("HandPoin.ico");
inline const QStringList ReportTemplates{
    QStringLiteral("EtatAgenda.rpt"), QStringLiteral("EtatIndex.rpt"),
    QStringLiteral("EtatNum.rpt"),    QStringLiteral("EtatNom.rpt"),
    QStringLiteral("EtatDate.rpt"),   QStringLiteral("EtatHeure.rpt")};

// The program folder, a data folder and a file name joined (with "/" inside the program;
// shown to the user through shownPath).
inline QString dataPath(const QString& programFolder, const QString& folder, const QString& file) {
    return QDir::cleanPath(programFolder + QLatin1Char('/') + folder + QLatin1Char('/') + file);
}

inline QString callLogPath(const QString& p) {
    return dataPath(p, QStringLiteral("Bdd"), CallLogFile);
}
inline QString directoryPath(const QString& p) {
    return dataPath(p, QStringLiteral("Bdd"), DirectoryFile);
}
inline QString helpPath(const QString& p) {
    return dataPath(p, QStringLiteral("Help"), HelpFile);
}
inline QString reportTextPath(const QString& p) {
    return dataPath(p, QStringLiteral("ReportText"), ReportTextFile);
}
inline QString templatePath(const QString& p, const QString& name) {
    return dataPath(p, QStringLiteral("Etat"), name);
}
inline QString printPath(const QString& p, const QString& name) {
    return dataPath(p, QStringLiteral("Print"), name);
}

// A path (of a file or a folder) as messages show it, with the platform's separators.
inline QString shownPath(const QString& path) {
    return QDir::toNativeSeparators(path);
}

// The program folder as shown in messages.
inline QString shownFolder(const QString& programFolder) {
    return shownPath(programFolder);
}

// A data folder as the messages show it: the program folder, a separator, the folder and a
// separator.
inline QString shownDataFolder(const QString& programFolder, const QString& folder) {
    const QString separator = QDir::separator();
    return shownFolder(programFolder) + separator + folder + separator;
}

} // namespace storage
