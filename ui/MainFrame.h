#pragma once

#include "ui/Flash.h"
#include "ui/ToolbarButtons.h"

#include <QPointer>
#include <QSize>
#include <QString>
#include <QWidget>
#include <QtGlobal>

#include <functional>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>

namespace platform {
struct Services;
}

namespace ui {

// A child window of the main window: made and loaded when first asked for, then shown as it
// is until it closes.
class ChildWindow : public QWidget {
public:
    using QWidget::QWidget;
    // The window's load: its size and place, its data and its first state.
    virtual void load() = 0;
};

// What the child windows use of the main window. Every child reaches the others through it:
// asking for a child window that is not open opens it (its load runs and it is shown).
class MainFrame {
public:
    virtual ~MainFrame() = default;

    virtual platform::Services& services() = 0;
    // The main window itself, owner of the modal boxes.
    virtual QWidget* window() = 0;

    // The tips line at the bottom of the main window; "" clears it.
    virtual void setTip(const QString& tip) = 0;
    virtual QString tip() const = 0;

    // The serial port chosen in the Ports menu, 1 to 4.
    virtual int portNumber() const = 0;

    // The client area between the toolbar and the tips panel, in twips.
    virtual QSize scaleSize() const = 0;

    // The toolbar buttons' values and the flash phase of the blinking notices: the main window
    // owns them, the child windows share them.
    ToolbarButtons& toolbar() { return toolbar_; }
    const ToolbarButtons& toolbar() const { return toolbar_; }
    FlashPhase& flashPhase() { return flashPhase_; }

    // The child window of that class: opened when closed (made with this frame and the
    // arguments, put in the client area, loaded and shown), returned as it is when open. The
    // arguments are what the window takes from the main window's side besides the frame (the
    // call in progress), the same at every call.
    template <class Window, class... Arguments> Window& open(Arguments&... arguments) {
        return static_cast<Window&>(
            openChild(typeid(Window), [this, &arguments...]() -> ChildWindow* {
                return new Window(*this, arguments...);
            }));
    }
    // The child window of that class when it is open, else nullptr.
    template <class Window> Window* opened() const {
        return static_cast<Window*>(openedChild(typeid(Window)));
    }
    template <class Window> bool isOpen() const { return opened<Window>() != nullptr; }
    // Shows the child window of that class: opened when closed, and in either case made
    // visible and brought to the front.
    template <class Window> Window& showWindow() {
        Window& window = open<Window>();
        showChild(&window);
        return window;
    }

    // Closes a child window: it is destroyed, and the next use opens it afresh.
    void closeChild(QWidget* child);

    // Sets a child window's outer size in twips and centres it in the client area, each half
    // rounded toward zero.
    virtual void placeChild(QWidget* child, int widthTwips, int heightTwips) = 0;

    // Makes an open child window visible and brings it to the front; hides it.
    virtual void showChild(QWidget* child) = 0;
    virtual void hideChild(QWidget* child) = 0;

protected:
    // Puts a newly made child window into the client area, before its load.
    virtual void adoptChild(ChildWindow* child) = 0;
    // Hides a closed child and destroys it once the handler that closed it has returned.
    virtual void discardChild(QWidget* child) = 0;

private:
    ChildWindow& openChild(std::type_index type, const std::function<ChildWindow*()>& make);
    ChildWindow* openedChild(std::type_index type) const;

    std::unordered_map<std::type_index, QPointer<ChildWindow>> children_;
    ToolbarButtons toolbar_;
    FlashPhase flashPhase_;
};

} // namespace ui
