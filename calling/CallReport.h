#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace calling {

// What one stopped call writes into the call-report file, as the call report panel shows it.
struct CallReportEntry {
    QString telephone;    // the number dialled
    QString destinataire; // the correspondent's name
    QString dateAppel;    // the day of the counter in capitals, "MARDI 03/01/00"
    QString heureAppel;   // the start time, "HH:MM:SS"
    QString duree;        // the elapsed time, "HH:MM:SS"
    QString libelle;      // the band as shown, "Tarif Plein" or "Tarif Réduit"
};

// The first line of every block.
extern const QString ReportBanner;
// The line that closes every block: 47 asterisks.
extern const QString ReportRule;

// The eleven lines of one call's block, without line ends.
QStringList reportBlockLines(const CallReportEntry& entry);

// The bytes appended for a block: each line in UTF-8 followed by CR LF.
QByteArray reportBlockBytes(const QStringList& lines);

// Appends a block to the call-report file (created when missing) and makes it durable before
// returning. The block goes in whole or not at all: on failure the file is cut back to its
// length before the append, and the function returns false and, when asked, the system's
// reason.
bool appendReportBlock(const QString& path, const QStringList& lines, QString* error = nullptr);

// The items of a call-report text, in order: an item ends at a comma or at the end of a line,
// blanks at its start are dropped, an empty line gives one empty item. Quotation marks and blanks
// at the end of an item are kept as they stand. Line ends may be CR LF, LF or CR.
QStringList reportItems(const QString& text);

// The file's bytes as text: UTF-8, or Windows-1252 for each line that is not valid UTF-8 (lines
// written by an older installation, before or among the blocks appended since).
QString decodeReportText(const QByteArray& bytes);

// The call-report file read back into its items.
struct ReportFileItems {
    enum Status {
        Read,       // items holds the whole file
        Missing,    // no such file
        Unreadable, // it exists but could not be read (a folder, no permission...)
    };
    Status status = Missing;
    QStringList items;
    QString error; // the system's reason when Unreadable
};
ReportFileItems readReportFile(const QString& path);

} // namespace calling
