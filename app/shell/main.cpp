/*
 * Builds the Qt application, runs the start-up sequence, and enters the event loop only when that
 * returns 0.
 */
#include "modMain.h"
#include "rt/fonts.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kestrova"));
    rt::InstallFontSubstitutions();
    const int code = Main();
    if (code != 0)
        return code;
    return app.exec();
}
