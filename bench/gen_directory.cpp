// Writes a program folder whose directory holds N correspondents:
//   gen_directory <program folder> <N>
// Names are French family names followed by one or two given names, accents, apostrophes and
// particles included; about one in twenty is stored again in capitals or in small letters
// (equal names in different case), one in fifty repeated as it stands. Numbers are unique.
#include "bulk_insert.h"

#include "storage/EngineError.h"
#include "storage/Paths.h"
#include "storage/Schemas.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStringList>

#include <cstdio>
#include <random>

namespace {

// Split on ordinary spaces, so a family name of several words joins them with non-breaking spaces
// (U+00A0) to stay one entry; correspondentName turns those back into ordinary spaces.
const QStringList FamilyNames =
    QStringLiteral(
        "Martin Bernard Thomas Petit Robert Richard Durand Dubois Moreau Laurent Simon Michel "
        "Lefèvre "
        "Leroy Roux David Bertrand Morel Fournier Girard Bonnet Dupont Lambert Fontaine Rousseau "
        "Vincent Muller Lefebvre Faure André Mercier Blanc Guérin Boyer Garnier Chevalier François "
        "Legrand Gauthier Garcia Perrin Robin Clément Morin Nicolas Henry Roussel Mathieu Gautier "
        "Masson Marchand Duval Denis Dumont Marie Lemaire Noël Meyer Dufour Meunier Brun Blanchard "
        "Giraud Joly Rivière Lucas Brunet Gaillard Barbier Arnaud Martinez Gérard Roche Renard "
        "Schmitt Roy Leroux Colin Vidal Caron Picard Roger Fabre Aubert Lemoine Renaud Dumas "
        "Lacroix "
        "Olivier Philippe Bourgeois Pierre Benoît Rey Leclerc Payet Rolland Leclercq Guillaume "
        "Lecomte Lopez Jean Dupuy Guillot Hubert Berger Carpentier Sánchez Dupuis Moulin Louis "
        "Deschamps Huet Vasseur Perez Boucher Fleury Royer Klein Jacquet Adam Paris Poirier Marty "
        "Aubry Guyot Carré Charles Renault Charpentier Ménard Maillard Baron Bertin Bailly Hervé "
        "Schneider Fernandez Le\u00a0Gall Collet Léger Bouvier Julien Prévost Millet Perrot Daniel "
        "Le\u00a0Roux Cousin Germain Breton Besson Langlois Rémy Le\u00a0Goff Pelletier Lévêque "
        "Perrier Leblanc Barré Lebrun Marchal Weber Mallet Hamon Boulanger Jacob Monnier Michaud "
        "Rodriguez Guichard Gillet Étienne Grondin Poulain Tessier Chevallier Collin Chauvin "
        "Da\u00a0Silva Bouchet Gay Lemaître Bénard Maréchal Humbert Reynaud Antoine Hoarau Perret "
        "Barthélemy Cordier Pichon Lejeune Gilbert Lamy Delaunay Pasquier Carlier Laporte "
        "d'Arcy d'Estienne D'Aubigné O'Neill l'Hermite de\u00a0La\u00a0Tour du\u00a0Bellay "
        "de\u00a0Villiers Œillet Ébrard Émery Éluard Zéphirin Çelik Ångström")
        .split(QLatin1Char(' '));

const QStringList GivenNames =
    QStringLiteral(
        "Jean Marie Pierre Michel Philippe Nathalie Isabelle Alain Sylvie Catherine Nicolas "
        "Christophe Patrick Christine Stéphane Sophie Frédéric Valérie Laurent Sandrine Éric "
        "Véronique David Céline Olivier Julien Chantal Thierry Aurélie Sébastien Camille Léa Manon "
        "Chloé Inès Zoé Anaïs Maëlle Noémie Hélène Cécile Agnès Gaëlle Jérôme Benoît Raphaël Noël "
        "Loïc Hervé Rémi Mathéo Théo Hugo Lucas Louis Gabriel Arthur Jules Adèle Joséphine Éloïse "
        "Françoise Geneviève Marie-Hélène Jean-Pierre Jean-François Anne-Sophie Pierre-Yves")
        .split(QLatin1Char(' '));

// Family name, a space and a given name, then on an even draw a second given name; the result is
// cut to 30 characters, e.g. "de La Tour Marie-Hélène Jean-François" (37) becomes "de La Tour
// Marie-Hélène Jean-F". Every choice comes from the caller's generator, so a fixed seed gives the
// same names in the same order.
QString correspondentName(std::mt19937& random) {
    QString name = FamilyNames.at(int(random() % FamilyNames.size())) + QLatin1Char(' ') +
                   GivenNames.at(int(random() % GivenNames.size()));
    if (random() % 2 == 0)
        name += QLatin1Char(' ') + GivenNames.at(int(random() % GivenNames.size()));
    return name.replace(QChar(0x00a0), QLatin1Char(' ')).left(30);
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    bool counted = false;
    // With any argument count other than two, counted stays false and the usage is printed; toInt
    // also leaves it false on text that is not a number.
    const int count = arguments.size() == 3 ? arguments[2].toInt(&counted) : 0;
    if (!counted || count < 0) {
        std::fprintf(stderr, "usage: gen_directory <program folder> <N>\n");
        return 2;
    }
    // The program folder with its data folders; its databases made anew.
    const QString folder = arguments[1];
    // Removing Bdd first makes both databases new rather than added to; mkpath then makes every
    // data folder again and leaves existing ones as they are.
    QDir(folder + QStringLiteral("/Bdd")).removeRecursively();
    for (const QString& sub : storage::DataFolders)
        QDir(folder).mkpath(sub);
    const QString path = storage::directoryPath(folder);
    storage::createCallLog(storage::callLogPath(folder));
    try {
        storage::createDirectory(path);
        // The numbers below are unique by construction.
        bench::BulkInsert rows(path, "INSERT INTO Agenda (Num, Noms) VALUES (?1, ?2)");
        // Fixed seed: the same N always writes the same directory.
        std::mt19937 random(20240615);
        QString previous;
        for (int i = 0; i < count; ++i) {
            QString name = correspondentName(random);
            // variant is 0 to 99: 0–1 repeats the previous name (2%), 2–4 stores it in capitals
            // (3%), 5–6 in small letters (2%), the rest keep the new name. The first record has no
            // previous name and is never a variant.
            const unsigned variant = random() % 100;
            if (!previous.isEmpty() && variant < 2)
                name = previous; // the same name again
            else if (!previous.isEmpty() && variant < 5)
                name = previous.toUpper();
            else if (!previous.isEmpty() && variant < 7)
                name = previous.toLower();
            // previous takes the name as stored, so a variant can itself be repeated or recased by
            // the next record.
            previous = name;
            // Unique: the counter spread over the eight digits after the area code.
            const unsigned spread = unsigned((i * 7919ULL) % 100000000ULL);
            rows.text(1, QString::asprintf("0%u %02u %02u %02u %02u", 1 + i % 5, spread / 1000000,
                                           spread / 10000 % 100, spread / 100 % 100, spread % 100)
                             .toUtf8());
            rows.text(2, name.toUtf8());
            rows.insert();
        }
        // The count printed afterwards is the N asked for, not one read back from the file.
        rows.commit();
        std::printf("%d correspondents written to %s\n", count, qPrintable(path));
    } catch (const storage::EngineError& error) {
        // An EngineError raised while creating the directory or inserting ends with status 1,
        // apart from the usage status 2.
        std::fprintf(stderr, "%d %s\n", error.number(), qPrintable(error.message()));
        return 1;
    }
    return 0;
}
