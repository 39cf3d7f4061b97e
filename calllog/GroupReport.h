#pragma once

#include "calllog/GroupReports.h"
#include "storage/Database.h"
#include "ui/MainFrame.h"

#include <memory>

class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QToolButton;

namespace common {
class ReportEngine;
}

namespace calllog {

// A group report: the calls whose name, number or date lies in a typed range, printed into a
// text file of "Print" through a report template, then read back into the list with the count
// of calls in the log and the count of calls found. The three windows are one design, set
// apart by their GroupReportKind.
class GroupReport : public ui::ChildWindow {
    Q_OBJECT
public:
    GroupReport(ui::MainFrame& frame, const GroupReportKind& kind, QWidget* parent);
    ~GroupReport() override;

    void load() override;

    const GroupReportKind& kind() const { return kind_; }
    // The range boxes, whatever the window names them.
    QLineEdit* startBox() const { return start_; }
    QLineEdit* endBox() const { return end_; }

    QLabel* Label1 = nullptr; // the status line
    QLabel* Label4 = nullptr; // the count heading
    QLabel* Label12 = nullptr;
    QLineEdit* OutputList = nullptr;
    QLineEdit* OutputFileType = nullptr;
    QLineEdit* OutputFileName = nullptr;
    QLineEdit* Text1 = nullptr; // the calls in the log
    QLineEdit* Text2 = nullptr; // the calls found
    QListView* List1 = nullptr;
    QToolButton* cmdInfos = nullptr; // the explanation, in ReportNom only
    QPushButton* cmdImprimeReport = nullptr;
    QPushButton* cmdFermer = nullptr;
    common::ReportEngine* Report1 = nullptr;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildControls();
    void setStatus(const QString& text, bool bold);
    void Imprimer();
    void Infos();
    void Fermer();

    ui::MainFrame& frame_;
    const GroupReportKind& kind_;
    QLineEdit* start_ = nullptr;
    QLineEdit* end_ = nullptr;
    ReportLines lines_;
    std::shared_ptr<storage::Database> database_;
    storage::Recordset comm_; // counts the calls of the log at each print
};

class ReportNom : public GroupReport {
    Q_OBJECT
public:
    explicit ReportNom(ui::MainFrame& frame, QWidget* parent = nullptr)
        : GroupReport(frame, GroupNoms, parent) {}
};

class ReportNum : public GroupReport {
    Q_OBJECT
public:
    explicit ReportNum(ui::MainFrame& frame, QWidget* parent = nullptr)
        : GroupReport(frame, GroupNum, parent) {}
};

class ReportDate : public GroupReport {
    Q_OBJECT
public:
    explicit ReportDate(ui::MainFrame& frame, QWidget* parent = nullptr)
        : GroupReport(frame, GroupDates, parent) {}
};

} // namespace calllog
