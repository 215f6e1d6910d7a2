// khelp: the help viewer. "khelp <file.chm> [page]" shows a compiled help file: its contents on the left, its
// pages on the right. With KESTROVA_SCREENSHOT=<file.png> in the environment it saves a picture of its window
// once the window is shown and ends; it then reports problems only on the error output. A viewer started for a file
// that a viewer shows already hands its page over to that one, which comes to the front, and ends.
#include "help/helpwindow.h"
#include "help/oneviewer.h"
#include "rt/app.h"
#include "rt/msgbox.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QTimer>
#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("khelp"));
    const QStringList args = QApplication::arguments().mid(1);
    const QString screenshot = qEnvironmentVariable("KESTROVA_SCREENSHOT");
    const QString viewerTitle = QStringLiteral("Help Viewer");

    auto fail = [&](const QString& message) {
        std::fprintf(stderr, "khelp: %s\n", qPrintable(message));
        if (screenshot.isEmpty())
            rt::MsgBox(message, rt::Buttons::OK, rt::Icon::Critical, rt::DefaultButton::First, viewerTitle);
        return 1;
    };

    if (args.isEmpty() || args.first().isEmpty())
        return fail(QStringLiteral("No help file was named. Usage: khelp <file.chm> [page]"));

    // The file as named; failing that, its names matched without regard to case and a backslash taken as the separator,
    // as the program writes its own paths (\Help\Kestrova Help.chm under the program folder).
    QString file = QDir::current().absoluteFilePath(args.first());
    if (!QFileInfo(file).isFile()) {
        const QString resolved = rt::ResolvePath(args.first());
        if (QFileInfo(resolved).isFile())
            file = resolved;
    }
    help::OneViewer one(file);
    if (screenshot.isEmpty() && !one.Claim() && one.HandOver(args.value(1)))
        return 0;

    auto chm = std::make_shared<help::ChmFile>();
    if (!chm->Open(file))
        return fail(chm->ErrorString());

    help::HelpWindow window(chm, args.value(1));
    help::ShowWithKeyboard(&window);
    QObject::connect(&one, &help::OneViewer::showRequested, &window, [&window](const QString& page) {
        if (!page.isEmpty())
            window.browser()->ShowPage(page);
        help::BringToFront(&window);
    });

    if (!screenshot.isEmpty()) {
        // Let the window be mapped and painted first, then save what it shows.
        QTimer::singleShot(800, &window, [&window, screenshot] {
            const bool saved = window.grab().save(screenshot, "PNG");
            if (!saved)
                std::fprintf(stderr, "khelp: cannot save the picture to %s\n", qPrintable(screenshot));
            QApplication::exit(saved ? 0 : 1);
        });
    }
    const int code = QApplication::exec();
    help::GiveKeyboardBack();
    return code;
}
