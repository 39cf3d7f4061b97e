// Writes a call log of N realistic calls: gen_calllog <file> <N>.
// The file is made by the program's own createCallLog, then filled in one transaction through a
// plain SQLite handle.
#include "bulk_insert.h"

#include "storage/EngineError.h"
#include "storage/Schemas.h"

#include <QCoreApplication>
#include <QFile>
#include <QString>

#include <cstdio>
#include <random>
#include <vector>

namespace {

const char* const FirstNames[] = {
    "Émile",    "Zoé",    "François", "Hélène",   "Jérôme",  "Cécile",    "André",  "Gaëlle",
    "Noël",     "Loïc",   "Agnès",    "Rémi",     "Éloïse",  "Benoît",    "Inès",   "Stéphane",
    "Jean",     "Marie",  "Pierre",   "Sophie",   "Nicolas", "Claire",    "Thomas", "Julie",
    "Philippe", "Anne",   "Michel",   "Isabelle", "Alain",   "Nathalie",  "Luc",    "Camille",
    "Bernard",  "Sylvie", "Daniel",   "Martine",  "Patrick", "Catherine", "Marc",   "Valérie",
    "Olivier",  "Léa",    "Hugo",     "Chloé",    "Mathéo",  "Anaïs",     "Maël",   "Océane",
};

const char* const LastNames[] = {
    "Martin",   "Bernard", "Dubois",  "Thomas",    "Robert",     "Richard",  "Petit",    "Durand",
    "Leroy",    "Moreau",  "Simon",   "Laurent",   "Lefèvre",    "Michel",   "Garcia",   "David",
    "Bertrand", "Roux",    "Vincent", "Fournier",  "Morel",      "Girard",   "André",    "Lefebvre",
    "Mercier",  "Dupont",  "Lambert", "Bonnet",    "François",   "Martinez", "Légaré",   "Évrard",
    "Bélanger", "Gagné",   "Côté",    "Fréchette", "Pelletier",  "Gauthier", "Lévesque", "Bouchard",
    "Tremblay", "Émond",   "d'Arcy",  "Le Guen",   "de La Tour", "Müller",   "Ducrès",   "Zéphir",
    "Abélard",  "Ouellet", "Chénier", "Noël",      "Perrin",     "Marchand", "Duval",    "Denis",
    "Brun",     "Blanc",   "Guérin",  "Muller",    "Henry",      "Rousseau", "Nicolas",  "Perrot",
    "Masson",   "Marchal", "Aubert",  "Lemaire",   "Fabre",      "Bœuf",
};

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: gen_calllog <file> <N>\n");
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[1]);
    const long long count = QByteArray(argv[2]).toLongLong();
    for (const char* suffix : {"", "-wal", "-shm", "-journal"})
        QFile::remove(path + QLatin1String(suffix));
    try {
        storage::createCallLog(path);
        // Correspondents: a name and a number each; some written in capitals, as users do.
        std::mt19937 random(20240101);
        std::vector<std::pair<std::string, std::string>> correspondents;
        for (const char* last : LastNames) {
            for (const char* first : FirstNames) {
                if (random() % 3 != 0)
                    continue;
                QString name =
                    QString::fromUtf8(last) + QLatin1Char(' ') + QString::fromUtf8(first);
                if (random() % 10 == 0)
                    name = name.toUpper();
                char number[16];
                std::snprintf(number, sizeof number, "0%u %02u %02u %02u %02u",
                              unsigned(1 + random() % 5), unsigned(random() % 100),
                              unsigned(random() % 100), unsigned(random() % 100),
                              unsigned(random() % 100));
                correspondents.emplace_back(name.left(30).toStdString(), number);
            }
        }

        bench::BulkInsert rows(path, "INSERT INTO Comm (Num, Noms, Dates, Heures, Durees, Tarifs) "
                                     "VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
        // A few correspondents take most calls, as in real use.
        std::geometric_distribution<int> popularity(0.01);
        for (long long i = 0; i < count; ++i) {
            const auto& [name, number] =
                correspondents[std::size_t(popularity(random)) % correspondents.size()];
            char date[9], time[9], duration[9];
            std::snprintf(date, sizeof date, "%02u/%02u/%02u", unsigned(1 + random() % 28),
                          unsigned(1 + random() % 12), unsigned(random() % 100));
            std::snprintf(time, sizeof time, "%02u:%02u:%02u", unsigned(random() % 24),
                          unsigned(random() % 60), unsigned(random() % 60));
            const unsigned seconds = unsigned(random() % 3600);
            std::snprintf(duration, sizeof duration, "%02u:%02u:%02u", seconds / 3600,
                          seconds / 60 % 60, seconds % 60);
            const char* tariff = (random() % 3 == 0) ? "Réduit" : "Plein";
            rows.text(1, number);
            rows.text(2, name);
            rows.text(3, date);
            rows.text(4, time);
            rows.text(5, duration);
            rows.text(6, tariff);
            rows.insert();
        }
        rows.commit();
        std::printf("%lld calls, %zu correspondents written to %s\n", count, correspondents.size(),
                    argv[1]);
    } catch (const storage::EngineError& error) {
        std::fprintf(stderr, "%d %s\n", error.number(), error.message().toLocal8Bit().constData());
        return 1;
    }
    return 0;
}
