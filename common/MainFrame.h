#pragma once

#include <QSize>
#include <QString>

class QWidget;

namespace platform {
struct Services;
}
namespace calling {
class Agenda;
class Calvora;
} // namespace calling

namespace common {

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

    // Set while a call is being counted.
    virtual bool communicationEnCours() const = 0;
    virtual void setCommunicationEnCours(bool enCours) = 0;

    // The serial port chosen in the Ports menu, 1 to 4.
    virtual int portNumber() const = 0;

    // Toolbar buttons by number (1 to 21): 1 pressed, 0 released.
    virtual int buttonValue(int button) const = 0;
    virtual void setButtonValue(int button, int value) = 0;

    // The client area between the toolbar and the tips panel, in twips.
    virtual QSize scaleSize() const = 0;

    // The day of the counter ("dddd dd/mm/yy"), as the counter window last loaded it; "" before.
    virtual QString dateDuJour() const = 0;
    virtual void setDateDuJour(const QString& day) = 0;

    // The flash phase shared by the blinking notices; off at start.
    virtual bool& etatFlash() = 0;

    // The child windows: opened (loaded and shown) when closed, returned as they are when open.
    virtual calling::Agenda& agenda() = 0;
    virtual calling::Calvora& compteur() = 0;
    virtual bool isAgendaOpen() const = 0;
    virtual bool isCompteurOpen() const = 0;

    // Sets a child window's outer size in twips and centres it in the client area, each half
    // rounded toward zero.
    virtual void placeChild(QWidget* child, int widthTwips, int heightTwips) = 0;

    // Makes an open child window visible and brings it to the front; hides it.
    virtual void showChild(QWidget* child) = 0;
    virtual void hideChild(QWidget* child) = 0;
    // Closes a child window: it is destroyed, and the next use opens it afresh.
    virtual void closeChild(QWidget* child) = 0;
};

} // namespace common
