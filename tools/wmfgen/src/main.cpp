// wmfgen: writes the program's pictures (data/images) and, on request, previews of them.
//   wmfgen <images folder> [--preview <folder>]
// The previews are PNG files drawn by the program's own pictures layer, at each picture's own size
// and at the sizes of the picture boxes that show them.
#include "icon.h"
#include "pictures/pictures.h"
#include "scenes.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>

#include <cstdio>
#include <cstdlib>
#include <string>

// Runs through the scene table, draws each scene on a canvas of its own size and saves it in the
// folder given, then writes the icon there. With a preview folder, each saved file is loaded back
// and stored as PNG at three sizes. A file that cannot be written is reported and counted while
// the rest carry on, and the count decides the exit code.
int main(int argc, char** argv)
{
    // Must be set before the application object is built, which is when Qt loads its platform
    // plugin. A value already in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: wmfgen <images folder> [--preview <folder>]\n");
        return 2;
    }
    const QString out = args.at(1);
    QString preview;
    const qsizetype at = args.indexOf(QStringLiteral("--preview"));
    // indexOf gives -1 when the option is absent; an option with no folder after it is ignored.
    if (at > 0 && at + 1 < args.size())
        preview = args.at(at + 1);
    QDir().mkpath(out);

    int failures = 0;
    for (const wmfgen::Scene& scene : wmfgen::Scenes()) {
        wmfgen::Canvas canvas(scene.width, scene.height);
        scene.draw(canvas);
        const QString file = out + QLatin1Char('/') + QString::fromStdString(scene.file);
        if (!canvas.Save(file.toStdString())) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
            ++failures;
            continue;
        }
        std::printf("%s  %dx%d  %s\n", scene.file.c_str(), scene.width, scene.height, scene.shows.c_str());
        if (preview.isEmpty())
            continue;
        QDir().mkpath(preview);
        // Takes the name up to its first dot, so "tmp-01.wmf" gives previews starting with
        // "tmp-01".
        const QString base = preview + QLatin1Char('/') +
                             QString::fromStdString(scene.file).section(QLatin1Char('.'), 0, 0);
        pictures::LoadImage(file).save(base + QStringLiteral(".png"));
        pictures::LoadImage(file, QSize(309, 147)).save(base + QStringLiteral("-box.png"));
        pictures::LoadImage(file, QSize(132, 190)).save(base + QStringLiteral("-splash.png"));
    }
    const QString icon = out + QStringLiteral("/dunmarrow.ico");
    if (!wmfgen::WriteIcon(icon)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(icon));
        ++failures;
    } else if (!preview.isEmpty()) {
        const QImage big = pictures::LoadImage(icon);
        big.scaled(big.size() * 4, Qt::IgnoreAspectRatio, Qt::FastTransformation)
            .save(preview + QStringLiteral("/dunmarrow-48x4.png"));
        wmfgen::IconImage(32).scaled(128, 128).save(preview + QStringLiteral("/dunmarrow-32x4.png"));
        wmfgen::IconImage(16).scaled(128, 128).save(preview + QStringLiteral("/dunmarrow-16x8.png"));
    }
    return failures ? EXIT_FAILURE : EXIT_SUCCESS;
}
