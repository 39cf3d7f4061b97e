#pragma once

#include <QMap>
#include <QObject>
#include <QString>

namespace common {

// The numbers a run returns; 0 is success.
enum ReportError {
    ReportOk = 0,
    ReportTemplateMissing = 501,      // the template file cannot be read
    ReportTemplateMalformed = 502,    // the template's text is not understood
    ReportDatabaseUnavailable = 503,  // no data file, or it cannot be opened
    ReportUnknownTable = 504,         // the database holds no such table
    ReportUnknownField = 505,         // the table holds no such field
    ReportFormulaNotUnderstood = 506, // the selection formula is not a range test
    ReportSortFieldNotUnderstood = 507,
    ReportOutputNotWritten = 508,   // no print file, or it cannot be written
    ReportUnsupportedSetting = 509, // output settings, data file index or action
    ReportReadFailed = 510,         // the database failed while the records were read
};

// Prints the records of a database table into a plain text file through a template
// (data/Etat/README.md). The caller sets the sort fields, the data file, the report file, the
// print file, the output settings and perhaps a selection formula, then runs the report.
class ReportEngine : public QObject {
    Q_OBJECT
public:
    // The value of each output setting for a plain text file.
    static constexpr int ToFile = 2;
    static constexpr int TextFile = 2;

    explicit ReportEngine(QObject* parent = nullptr);

    // "+{Table.Field}": ascending on that field. Indexes may be set in any order; the records
    // sort on the fields in the order of their indexes. An empty text clears the index.
    void setSortField(int index, const QString& text);
    // The database file; only index 0 is read.
    void setDataFile(int index, const QString& path);
    void setReportFileName(const QString& path);
    void setPrintFileName(const QString& path);
    void setDestination(int destination);
    void setPrintFileType(int type);
    // "{Table.Field} in 'start' to 'end'"; empty selects every record.
    void setSelectionFormula(const QString& formula);

    // Writes the print file. Returns 0, or the error number (the message in lastErrorMessage);
    // after a failure no print file has been written.
    int run();
    // Action 1 runs the report; any other value is refused.
    int setAction(int action);

    int lastErrorNumber() const { return errorNumber_; }
    const QString& lastErrorMessage() const { return errorMessage_; }

private:
    int fail(int number, const QString& message);

    QMap<int, QString> sortFields_;
    QMap<int, QString> dataFiles_;
    QString reportFile_;
    QString printFile_;
    int destination_ = 0;
    int printFileType_ = 0;
    QString formula_;
    int errorNumber_ = ReportOk;
    QString errorMessage_;
};

} // namespace common
