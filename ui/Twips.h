#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QWidget>

namespace ui {

// Places and sizes are given in twips: 15 twips to a pixel at 96 dots per inch.
constexpr int TwipsPerPixel = 15;

constexpr int toPixels(int twips) {
    return twips / TwipsPerPixel;
}
constexpr int toTwips(int pixels) {
    return pixels * TwipsPerPixel;
}

inline QRect twipsRect(int left, int top, int width, int height) {
    return QRect(toPixels(left), toPixels(top), toPixels(width), toPixels(height));
}
inline QSize twipsSize(int width, int height) {
    return QSize(toPixels(width), toPixels(height));
}

// Places a control at left, top in twips, with a size in twips (or its own size when 0).
inline void placeTwips(QWidget* widget, int left, int top, int width = 0, int height = 0) {
    if (width > 0 && height > 0)
        widget->setGeometry(twipsRect(left, top, width, height));
    else {
        widget->adjustSize();
        widget->move(toPixels(left), toPixels(top));
    }
}

} // namespace ui
