#pragma once

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QString>
#include <QStringList>
#include <QWidget>

namespace ui {

// A font of the given family and size; the weight is always set, so a regular font stays regular
// inside a bold window.
inline QFont namedFont(const QString& family, qreal points, bool bold = false) {
    QFont font(family);
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

// The fonts the windows name, mapped to fonts found on every installation; done once at start.
// Tahoma is narrow: the navigation buttons' texts only fit in a narrow face.
inline void substituteFonts() {
    const QStringList installed{QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")};
    for (const char* named : {"MS Sans Serif", "Arial"})
        QFont::insertSubstitutions(QLatin1String(named), installed);
    QFont::insertSubstitutions(QStringLiteral("Tahoma"),
                               QStringList{QStringLiteral("Liberation Sans Narrow")} + installed);
}

// The windows' own face.
inline QFont sansSerif(qreal points = 8.25, bool bold = false) {
    return namedFont(QStringLiteral("MS Sans Serif"), points, bold);
}

inline void setColour(QWidget* widget, QPalette::ColorRole role, const QColor& colour) {
    QPalette palette = widget->palette();
    palette.setColor(role, colour);
    widget->setPalette(palette);
}

// A plain widget paints no background of its own unless told to.
inline void setBackground(QWidget* widget, const QColor& colour) {
    setColour(widget, QPalette::Window, colour);
    widget->setAutoFillBackground(true);
}

inline void setTextColour(QWidget* widget, const QColor& colour) {
    setColour(widget, QPalette::WindowText, colour);
}

} // namespace ui
