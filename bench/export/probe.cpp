// A probe loaded into the real program by bench_export_pdf (LD_PRELOAD): it notes when Space is pressed and
// when a file dialog is next painted, and writes the milliseconds between them to the file that
// KESTROVA_PROBE names, one "dialog <ms>" line per dialog shown.
#include "../probekit.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QFileDialog>
#include <QKeyEvent>
#include <cstdio>

namespace {

class Probe : public QObject {
public:
    explicit Probe(std::FILE* out) : out_(out) { clock_.start(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Space && !key->isAutoRepeat() && !armed_) {
                pressedNs_ = clock_.nsecsElapsed();
                armed_ = true;
            }
        } else if (armed_ && event->type() == QEvent::Paint) {
            auto* widget = qobject_cast<QWidget*>(watched);
            if (widget && qobject_cast<QFileDialog*>(widget->window())) {
                armed_ = false;
                std::fprintf(out_, "dialog %.1f\n", double(clock_.nsecsElapsed() - pressedNs_) / 1e6);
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
    probekit::Install<Probe>();
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(Install)
