#include "rt/app.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(rt::AppTitle() + QStringLiteral("  -  ") + rt::AppVersion() + QStringLiteral("  Main Screen Menu"));
    window.resize(800, 600);
    window.show();
    return app.exec();
}
