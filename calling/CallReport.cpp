#include "calling/CallReport.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace calling {

// No comma in the notice: read back, the banner stays one item.
const QString ReportBanner =
    QStringLiteral(" CALVORA - Copyright (c) Calvora - Tous droits réservés");
const QString ReportRule = QString(47, QLatin1Char('*'));

QStringList reportBlockLines(const CallReportEntry& entry) {
    // Every label is 28 characters wide, so the values line up in one column.
    return {
        ReportBanner,
        QString(),
        QStringLiteral(" Téléphone    ============> ") + entry.telephone,
        QStringLiteral(" Destinataire ============> ") + entry.destinataire,
        QString(),
        QStringLiteral(" Date d'appel ============> ") + entry.dateAppel,
        QStringLiteral(" Heure d'appel ===========> ") + entry.heureAppel,
        QStringLiteral(" Temps de communication ==> ") + entry.duree,
        QStringLiteral(" Libellé =================> ") + entry.libelle,
        QString(),
        ReportRule,
    };
}

QByteArray reportBlockBytes(const QStringList& lines) {
    QByteArray bytes;
    for (const QString& line : lines) {
        bytes += line.toUtf8();
        bytes += "\r\n";
    }
    return bytes;
}

bool appendReportBlock(const QString& path, const QStringList& lines, QString* error) {
    const QByteArray bytes = reportBlockBytes(lines);
    const QByteArray name = QFile::encodeName(path);
    const auto fail = [error](int code) {
        if (error)
            *error = QString::fromLocal8Bit(std::strerror(code));
        return false;
    };
    // Plain descriptors: the block must be on disk (fsync) before the stop goes on.
    const int fd = ::open(name.constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return fail(errno);
    struct stat before {};
    if (::fstat(fd, &before) != 0) {
        const int code = errno;
        ::close(fd);
        return fail(code);
    }
    // A block that cannot be written whole is taken back: the next one must not start after a
    // fragment of it.
    const auto takeBack = [&](int code) {
        if (::ftruncate(fd, before.st_size) == 0)
            ::fsync(fd);
        ::close(fd);
        return fail(code);
    };
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + written, bytes.size() - written);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return takeBack(errno);
        }
        written += n;
    }
    if (::fsync(fd) != 0)
        return takeBack(errno);
    if (::close(fd) != 0)
        return fail(errno);
    return true;
}

QStringList reportItems(const QString& text) {
    QStringList items;
    const qsizetype size = text.size();
    qsizetype lineStart = 0;
    while (lineStart < size) {
        qsizetype lineEnd = lineStart;
        while (lineEnd < size && text[lineEnd] != QLatin1Char('\r') &&
               text[lineEnd] != QLatin1Char('\n'))
            ++lineEnd;
        const QStringView line = QStringView(text).mid(lineStart, lineEnd - lineStart);
        for (QStringView item : line.split(QLatin1Char(','))) {
            qsizetype first = 0;
            while (first < item.size() && item[first] == QLatin1Char(' '))
                ++first;
            items << item.mid(first).toString();
        }
        // One line end: CR LF, LF or a lone CR.
        lineStart = lineEnd;
        if (lineStart < size && text[lineStart] == QLatin1Char('\r'))
            ++lineStart;
        if (lineStart < size && text[lineStart] == QLatin1Char('\n'))
            ++lineStart;
    }
    return items;
}

namespace {

// Windows-1252 from 0x80 to 0x9F; the other bytes are their Latin-1 code points. The five
// undefined bytes keep their C1 code points.
constexpr char16_t Cp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

QString fromWindows1252(QByteArrayView bytes) {
    QString text;
    text.reserve(bytes.size());
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        text += (byte >= 0x80 && byte < 0xA0) ? QChar(Cp1252High[byte - 0x80]) : QChar(byte);
    }
    return text;
}

// The bytes as UTF-8; false when they are not valid UTF-8.
bool fromUtf8(QByteArrayView bytes, QString& text) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    text = utf8.decode(bytes);
    return !utf8.hasError();
}

} // namespace

QString decodeReportText(const QByteArray& bytes) {
    QString text;
    if (fromUtf8(bytes, text))
        return text;
    // A file begun by an older installation keeps its old lines when new blocks are appended
    // in UTF-8: each line is taken in the encoding it was written in.
    text.clear();
    QString line;
    for (qsizetype start = 0; start < bytes.size();) {
        const qsizetype newline = bytes.indexOf('\n', start);
        const qsizetype end = newline < 0 ? bytes.size() : newline + 1;
        const QByteArrayView piece = QByteArrayView(bytes).sliced(start, end - start);
        text += fromUtf8(piece, line) ? line : fromWindows1252(piece);
        start = end;
    }
    return text;
}

ReportFileItems readReportFile(const QString& path) {
    ReportFileItems result;
    if (!QFileInfo::exists(path)) {
        result.status = ReportFileItems::Missing;
        return result;
    }
    if (QFileInfo(path).isDir()) {
        result.status = ReportFileItems::Unreadable;
        result.error = QString::fromLocal8Bit(std::strerror(EISDIR));
        return result;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        result.status = ReportFileItems::Unreadable;
        result.error = file.errorString();
        return result;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        result.status = ReportFileItems::Unreadable;
        result.error = file.errorString();
        return result;
    }
    result.status = ReportFileItems::Read;
    result.items = reportItems(decodeReportText(bytes));
    return result;
}

} // namespace calling
