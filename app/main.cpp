// The program's entry point: time zone, application object, font substitutions, the keyboard's return after a
// dialog, then Main with the menu commands wired.
#include "rt/app.h"
#include "rt/fonts.h"
#include "rt/keyboard.h"
#include "shell/modMain.h"
#include "wiring.h"

#include <QApplication>

int main(int argc, char** argv)
{
    rt::PinLocalTimeZone();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kestrova"));
    rt::InstallFontSubstitutions();
    rt::ReturnKeyboardAfterModalWindows();
    const int code = Main(WireCommands);
    if (code != 0)
        return code;
    return app.exec();
}
