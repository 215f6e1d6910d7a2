// A probe loaded into the real program by bench_program (LD_PRELOAD): it notes when a command key is pressed
// and when a pick list is next painted, and writes the milliseconds between them to the file that
// KESTROVA_PROBE names, one "open <list> <ms>" line per list shown.
#include <QAbstractItemView>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QKeyEvent>
#include <cstdio>
#include <cstdlib>

namespace {

class Probe : public QObject {
public:
    explicit Probe(std::FILE* out) : out_(out) { clock_.start(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if ((key == Qt::Key_Return || key == Qt::Key_Enter) && !static_cast<QKeyEvent*>(event)->isAutoRepeat()) {
                pressedNs_ = clock_.nsecsElapsed();
                armed_ = true;
            }
        } else if (armed_ && event->type() == QEvent::Paint) {
            if (auto* view = qobject_cast<QAbstractItemView*>(watched->parent()))
                if (view->viewport() == watched && view->objectName().startsWith(QLatin1String("lv")) &&
                    view->model() && view->model()->rowCount() > 0) {
                    armed_ = false;
                    std::fprintf(out_, "open %s %.1f\n", qPrintable(view->objectName()),
                                 double(clock_.nsecsElapsed() - pressedNs_) / 1e6);
                    std::fflush(out_);
                }
        }
        return false;
    }

private:
    std::FILE* out_;
    QElapsedTimer clock_;
    qint64 pressedNs_ = 0;
    bool armed_ = false;
};

void Install()
{
    const char* path = std::getenv("KESTROVA_PROBE");
    if (!path || !*path)
        return;
    if (std::FILE* out = std::fopen(path, "a"))
        QCoreApplication::instance()->installEventFilter(new Probe(out));
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(Install)
