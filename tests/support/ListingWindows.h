#pragma once

#include "support/FakeFrame.h"
#include "support/ListingFolder.h"

#include "calllog/Listing.h"

#include <QLineEdit>
#include <QListView>
#include <QStringList>

namespace testing {

// The five listing windows by number (0 Par_Index to 4 Par_Heures), for data-driven tests.
struct ListingKind {
    const char* name;
    calllog::Listing& (*open)(ui::MainFrame& frame);
    bool (*isOpen)(const ui::MainFrame& frame);
    int (*loads)(const HostFrame& frame);
};

template <class Window> ListingKind listingKind(const char* name) {
    return {name, [](ui::MainFrame& frame) -> calllog::Listing& { return frame.open<Window>(); },
            [](const ui::MainFrame& frame) { return frame.isOpen<Window>(); },
            [](const HostFrame& frame) {
                return frame.loads<Window>();
            }};
}

inline const ListingKind Listings[] = {
    listingKind<calllog::Par_Index>("Par_Index"), listingKind<calllog::Par_Num>("Par_Num"),
    listingKind<calllog::Par_Noms>("Par_Noms"), listingKind<calllog::Par_Dates>("Par_Dates"),
    listingKind<calllog::Par_Heures>("Par_Heures")};

enum { Index, Num, Noms, Dates, Heures };

// Four calls whose order differs in every listing: accents and capitals in the names, dates and
// hours that sort as texts, two calls of one day.
inline const QList<common::Comm> Four{
    {1, "04 55", "Zoé", "02/01/00", "09:15:00", "00:01:00", "Plein"},
    {2, "01 22", "émile", "01/02/00", "18:30:00", "00:02:00", "Réduit"},
    {3, "03 33", "Eric", "15/12/99", "07:45:00", "00:00:30", "Plein"},
    {4, "02 44", "ÉLODIE", "01/02/00", "12:00:00", "00:10:00", "Réduit"},
};

// A listing window opened over its own program folder.
struct ListingWindow {
    explicit ListingWindow(const QList<common::Comm>& calls = Four, int kind = Noms)
        : folder(calls)
        , frame(folder.path())
        , listing(&Listings[kind].open(frame)) {}

    ScriptedPrompter& prompter() { return *frame.test.prompter; }

    QStringList lines() const { return linesOf(*listing); }
    static QStringList linesOf(const calllog::Listing& window) {
        QStringList found;
        const QAbstractItemModel* model = window.List1->model();
        for (int row = 0; row < model->rowCount(); ++row)
            found << model->index(row, 0).data().toString();
        return found;
    }
    // Text1 to Text7: Idx, Noms, Num, Dates, Heures, Durees, Tarifs.
    QStringList boxes() const { return boxesOf(*listing); }
    static QStringList boxesOf(const calllog::Listing& window) {
        return {window.Text1->text(), window.Text2->text(), window.Text3->text(),
                window.Text4->text(), window.Text5->text(), window.Text6->text(),
                window.Text7->text()};
    }
    static void select(calllog::Listing& window, int row) {
        window.List1->setCurrentIndex(window.List1->model()->index(row, 0));
    }
    void select(int row) { select(*listing, row); }

    ListingFolder folder;
    FakeFrame frame;
    calllog::Listing* listing;
};

} // namespace testing
