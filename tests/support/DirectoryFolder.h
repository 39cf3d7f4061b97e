#pragma once

#include <QList>
#include <QString>
#include <QTemporaryDir>

namespace testing {

struct Correspondent {
    QString name;
    QString number;
    bool operator==(const Correspondent&) const = default;
};

// count correspondents, in the same order by name and by number: "Nom 00000" at "100000", then
// "Nom 00001" at "100001", and so on.
QList<Correspondent> numberedCorrespondents(int count);

// A program folder in a temporary directory: Bdd/Calvora.mdb empty and Bdd/Agenda.mdb holding
// the correspondents given, stored in that order (or no directory file at all), and the shipped
// report templates in Etat.
class DirectoryFolder {
public:
    explicit DirectoryFolder(const QList<Correspondent>& correspondents = {},
                             bool withDirectory = true);

    QString path() const { return dir_.path(); }
    QString directoryFile() const;
    // What table Agenda holds now, read through a handle of its own, sorted by number.
    QList<Correspondent> stored() const;

private:
    QTemporaryDir dir_;
};

} // namespace testing
