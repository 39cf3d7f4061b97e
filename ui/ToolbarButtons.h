#pragma once

#include <QMap>
#include <QObject>

namespace ui {

// The toolbar's command buttons, numbered by their place on the toolbar; the places between
// are separators. The main window's toolbar table gives each its key, tip and command.
enum class ToolButton {
    Agenda = 1,
    Lancer = 2,
    Rapport = 3,
    Contenu = 4,
    Apropos = 5,
    Aide = 6,
    Quitter = 10,
    Index = 14,
    Numeros = 15,
    Noms = 16,
    Dates = 17,
    Heures = 18,
    Selections = 21,
};

// The toolbar buttons' values (1 pressed, 0 released), owned by the main window, whose toolbar
// shows them. The commands press their buttons; each window releases its own.
class ToolbarButtons : public QObject {
    Q_OBJECT
public:
    int value(ToolButton button) const { return values_.value(button, 0); }
    void setValue(ToolButton button, int value) {
        values_[button] = value;
        emit changed(button, value);
    }

signals:
    void changed(ui::ToolButton button, int value);

private:
    QMap<ToolButton, int> values_;
};

} // namespace ui
