#pragma once

#include "TestServices.h"

#include "ui/MainFrame.h"

#include <QMap>
#include <QWidget>

#include <functional>
#include <typeindex>

namespace testing {

// A main window without a frame: a plain host widget whose client area is 8740 x 7065 twips,
// the children as child widgets of the host. What it lacks is the
// services, which the test main window and the benchmarks each bring.
class HostFrame : public ui::MainFrame {
public:
    HostFrame();
    ~HostFrame() override;

    QWidget* window() override { return &host; }
    void setTip(const QString& tip) override { tip_ = tip; }
    QString tip() const override { return tip_; }
    int portNumber() const override { return port; }
    QSize scaleSize() const override { return client; }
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
