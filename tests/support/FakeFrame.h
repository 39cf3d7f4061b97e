#pragma once

#include "TestServices.h"

#include "ui/MainFrame.h"

#include <QMap>
#include <QWidget>

#include <functional>
#include <typeindex>

namespace testing {

// A main window without a frame: a plain host widget whose client area is 8740 x 7065 twips,
// toolbar buttons as numbers, the children as child widgets of the host. What it lacks is the
// services, which the test main window and the benchmarks each bring.
class HostFrame : public ui::MainFrame {
public:
    HostFrame();
    ~HostFrame() override;

    QWidget* window() override { return &host; }
    void setTip(const QString& tip) override { tip_ = tip; }
    QString tip() const override { return tip_; }
    bool communicationEnCours() const override { return enCours_; }
    void setCommunicationEnCours(bool enCours) override { enCours_ = enCours; }
    int portNumber() const override { return port; }
    int buttonValue(ui::ToolButton button) const override { return buttons_.value(button, 0); }
    void setButtonValue(ui::ToolButton button, int value) override { buttons_[button] = value; }
    QSize scaleSize() const override { return client; }
    QString dateDuJour() const override { return dateDuJour_; }
    void setDateDuJour(const QString& day) override { dateDuJour_ = day; }
    bool& etatFlash() override { return etatFlash_; }
    void placeChild(QWidget* child, int widthTwips, int heightTwips) override;
    void showChild(QWidget* child) override;
    void hideChild(QWidget* child) override;

    // How many times a window of that class was made (and so loaded).
    template <class Window> int loads() const { return made_.value(typeid(Window), 0); }
    // Called with each window made, before its load.
    std::function<void(ui::ChildWindow&)> onMade;

    QWidget host;
    QSize client{8740, 7065};
    int port = 2;

protected:
    void adoptChild(ui::ChildWindow* child) override;
    void discardChild(QWidget* child) override;
    // Deletes the open child windows; a subclass calls it while its services still stand.
    void deleteChildren();

private:
    QString tip_;
    bool enCours_ = false;
    QMap<ui::ToolButton, int> buttons_;
    QString dateDuJour_;
    bool etatFlash_ = false;
    QMap<std::type_index, int> made_;
};

// The main window of the child windows' tests, with the test services.
class FakeFrame : public HostFrame {
public:
    explicit FakeFrame(const QString& programFolder)
        : test(programFolder) {}
    ~FakeFrame() override { deleteChildren(); }

    platform::Services& services() override { return *test.services; }

    TestServices test;
};

} // namespace testing
