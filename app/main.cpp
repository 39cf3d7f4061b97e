#include "platform/Services.h"

#include <QApplication>
#include <QWidget>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    auto services = platform::makeRealServices(QCoreApplication::applicationDirPath());
    QWidget window;
    window.show();
    return application.exec();
}
