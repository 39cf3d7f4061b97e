#pragma once

#include "calllog/ListingData.h"
#include "ui/MainFrame.h"

class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QTimer;

namespace common {
class ReportEngine;
}

namespace storage {
class EngineError;
}

namespace calllog {

// One listing of the call log: every call, one line each, in the order of its design; the
// selected line's record in the boxes beside the list; its export and its help. The five
// listings below differ only by their design.
class Listing : public ui::ChildWindow {
    Q_OBJECT
public:
    Listing(ui::MainFrame& frame, const ListingDesign& design);
    ~Listing() override;

    // Reads the call log into the list, in one of two states for the window's life: with
    // records (first line selected) or empty.
    void load() override;

    // One tick of TimerFlash: the empty notice blinks.
    void flash();

    const ListingDesign& design() const { return design_; }
    const ListingData& data() const { return data_; }

    QLabel* Label1 = nullptr; // title
    QLabel* Label7 = nullptr; // heading above the list
    QListView* List1 = nullptr;
    QLineEdit* Text10 = nullptr; // empty notice
    QLineEdit* Text8 = nullptr;  // count
    QLabel* Label18 = nullptr;
    QLabel* Label19 = nullptr;
    QLabel* Label20 = nullptr; // export file name
    // The selected record's fields: Idx, Noms, Num, Dates, Heures, Durees, Tarifs.
    QLineEdit* Text1 = nullptr;
    QLineEdit* Text2 = nullptr;
    QLineEdit* Text3 = nullptr;
    QLineEdit* Text4 = nullptr;
    QLineEdit* Text5 = nullptr;
    QLineEdit* Text6 = nullptr;
    QLineEdit* Text7 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label14 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* Label6 = nullptr;
    QLabel* Label8 = nullptr;
    QLabel* Label4 = nullptr;
    QPushButton* cmdImprimer = nullptr;
    QPushButton* cmdFermer = nullptr;
    QPushButton* cmdAide = nullptr;
    QTimer* TimerFlash = nullptr; // the date listing's only
    common::ReportEngine* Report1 = nullptr;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildControls();
    void showEmpty();
    void selectLine(int row);
    void showRecord(const common::Comm& call);
    void clearBoxes();
    void tellUnreadable(const storage::EngineError& error);

    void Fermer();
    void Imprimer();
    void Aide();

    ui::MainFrame& frame_;
    const ListingDesign& design_;
    ListingData data_;
};

// A listing of one design: each is a class of its own, since windows are opened by class.
template <const ListingDesign& Design> class ListingOf : public Listing {
public:
    explicit ListingOf(ui::MainFrame& frame)
        : Listing(frame, Design) {}
};

using Par_Index = ListingOf<DesignParIndex>;
using Par_Num = ListingOf<DesignParNum>;
using Par_Noms = ListingOf<DesignParNoms>;
using Par_Dates = ListingOf<DesignParDates>;
using Par_Heures = ListingOf<DesignParHeures>;

// Opens the listing that a toolbar button (14 to 18) stands for; any other button opens none.
void openListing(ui::MainFrame& frame, ui::ToolButton button);

} // namespace calllog
