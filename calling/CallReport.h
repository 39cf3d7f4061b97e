#pragma once

#include "common/Records.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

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

// The text the tariff band shows before any band is known.
inline const QString NoBandLabel = QStringLiteral("Libellé du Tarif");

// The block's values for a stored call: its day in capitals with the day name, its band as
// shown.
CallReportEntry reportEntryOf(const common::Comm& call);
// The call a block holds, numbered idx; nothing when the lines are not a whole block.
std::optional<common::Comm> callOfBlock(const QStringList& lines, qint64 idx);

// The first line of every block, before the call's number.
extern const QString ReportBanner;
// The line that closes every block: 47 asterisks.
extern const QString ReportRule;

// The first line of the block of call record idx: the banner, then the record's number, so
// that the file tells which records have their block. Without a record (idx 0), the banner
// alone.
QString reportBanner(qint64 idx);
// The record number a first line carries; 0 when it carries none.
qint64 bannerNumber(QByteArrayView line);
// The first line of a numbered block up to its number, in UTF-8 as the file holds it.
QByteArray numberedBannerStart();

// The eleven lines of one call's block, without line ends. A control character in a value is
// written as a blank, so that a block is always eleven lines.
QStringList reportBlockLines(const CallReportEntry& entry, qint64 idx = 0);

// The bytes appended for a block: each line in UTF-8 followed by CR LF.
QByteArray reportBlockBytes(const QStringList& lines);

// The items of a call-report file, read by the file's reading rule: an item ends at a comma or
// at the end of a line, blanks at its start are dropped, an empty line gives one empty item.
// Quotation marks and blanks at the end of an item are kept as they stand. Line ends may be
// CR LF, LF or CR. The text is UTF-8, or Windows-1252 for each line that is not valid UTF-8
// (lines written by an older installation, before or among the blocks appended since).
//
// Only where every sixteenth line starts is kept, with the bytes themselves for a text given in
// memory: the lines of a file are read from it again when asked for, a few lines at a time, so
// that a file of a million calls costs a small part of its size.
class ReportItems {
public:
    ReportItems() = default;
    explicit ReportItems(QByteArray bytes);
    // The items of a file, which is read once through now, in pieces, and kept open for nothing:
    // its lines are read again by path. False when the file could not be read to its end.
    bool readFile(QFile& file);

    qsizetype size() const { return count_; }
    bool isEmpty() const { return count_ == 0; }
    // Item i, 0 <= i < size(): found from the nearest mark, a few lines before it; "" when the
    // file no longer holds it.
    QString at(qsizetype i) const;
    // "" beyond the last item.
    QString value(qsizetype i) const { return i >= 0 && i < size() ? at(i) : QString(); }
    // Each item in order, until take returns false.
    void forEach(const std::function<bool(const QString&)>& take) const;
    QStringList toList() const;

private:
    // Where every LinesPerMark-th line starts, and the number of its first item.
    static constexpr int LinesPerMark = 16;
    struct Mark {
        qsizetype lineStart;
        qsizetype firstItem;
    };
    // Where the reading of the text stands between two of its pieces.
    struct Scan {
        qsizetype commas = 0;
        // The last byte read was a CR, an LF: the next byte may start a line. Before the text,
        // as after an LF, the first byte starts one.
        bool afterCr = false;
        bool afterLf = true;
    };
    // Marks the lines that start in the next size bytes of the text, which follow the size_
    // bytes read before.
    void markLines(const char* data, qsizetype size, Scan& scan);
    // Marks the lines that start in the 64 bytes (or fewer, the last ones) at data.
    void markBlock(const char* data, int size, Scan& scan);
    // The bytes from mark m up to mark end (or to the end of the text).
    QByteArray bytesOfMarks(std::size_t m, std::size_t end) const;

    QByteArray bytes_; // a text given in memory
    QString path_;     // else the file read again
    qsizetype size_ = 0;
    qsizetype count_ = 0;
    qsizetype lines_ = 0;
    std::vector<Mark> marks_;
    // The lines of the mark read last: a list draws its lines one after the other.
    mutable std::size_t cachedMark_ = std::size_t(-1);
    mutable QByteArray cached_;
};

// The items of a text, by the reading rule above.
QStringList reportItems(const QString& text);

// The file's bytes as text: UTF-8, or Windows-1252 for each line that is not valid UTF-8.
QString decodeReportText(const QByteArray& bytes);

// The call-report file read back into its items.
struct ReportFileItems {
    enum Status {
        Read,       // items holds the whole file
        Missing,    // no such file
        Unreadable, // it exists but could not be read (a folder, no permission, too large...)
    };
    Status status = Missing;
    ReportItems items;
    QString error; // the system's reason when Unreadable
};
ReportFileItems readReportFile(const QString& path);

} // namespace calling
