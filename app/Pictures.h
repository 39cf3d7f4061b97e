#pragma once

#include <QIcon>
#include <QPixmap>
#include <QPoint>
#include <QString>
#include <QStringList>

class QPainter;

namespace app {

// The keys of the toolbar's pictures, in the order of the image list.
inline const QStringList PictureKeys{
    QStringLiteral("agenda"),    QStringLiteral("lancer"),  QStringLiteral("rapport"),
    QStringLiteral("contenu"),   QStringLiteral("apropos"), QStringLiteral("aide"),
    QStringLiteral("quitter"),   QStringLiteral("index"),   QStringLiteral("numeros"),
    QStringLiteral("noms"),      QStringLiteral("dates"),   QStringLiteral("heures"),
    QStringLiteral("selections")};

// Our own pictures, drawn in code so that the program ships no image files.
// A 32 x 32 toolbar picture for one of the keys above; a blank one for any other key.
QPixmap toolbarPicture(const QString& key);
// The toolbar picture of a key as an icon, drawn the first time it is shown rather than while
// the main window is built.
QIcon toolbarIcon(const QString& key);
// The 800 x 600 background picture of the main window's client area, painted with its top-left
// corner at origin. Painted straight onto the client area: no 800 x 600 image is kept.
void paintBackground(QPainter& painter, const QPoint& origin);
// The 32 x 32 picture of the splash window, also the program's icon.
QPixmap programPicture();

} // namespace app
