#pragma once

#include <QPixmap>
#include <QString>
#include <QStringList>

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
// The 800 x 600 background of the main window's client area.
QPixmap backgroundPicture();
// The 32 x 32 picture of the splash window, also the program's icon.
QPixmap programPicture();

} // namespace app
