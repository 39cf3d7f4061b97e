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
