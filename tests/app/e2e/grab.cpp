// e2e_grab <window id>: a fingerprint of what an X window shows (a hash of its pixels), for the end-to-end test
// to tell apart what the program shows before and after a key.
#include <QCryptographicHash>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <cstdio>

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    bool ok = false;
    const WId window = argc > 1 ? QString::fromLocal8Bit(argv[1]).toULongLong(&ok, 0) : 0;
    if (!ok || !QGuiApplication::primaryScreen()) {
        std::fprintf(stderr, "usage: e2e_grab <window id>\n");
        return 2;
    }
    const QImage image = QGuiApplication::primaryScreen()->grabWindow(window).toImage();
    if (image.isNull())
        return 1;
    QCryptographicHash hash(QCryptographicHash::Sha1);
    for (int y = 0; y < image.height(); ++y)
        hash.addData(
            QByteArrayView(reinterpret_cast<const char*>(image.constScanLine(y)), image.width() * image.depth() / 8));
    std::printf("%s\n", hash.result().toHex().constData());
    return 0;
}
