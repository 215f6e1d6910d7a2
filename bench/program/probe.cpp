// A probe loaded into the real program by bench_program (LD_PRELOAD). It writes to the file that KESTROVA_PROBE
// names, one line per event it times:
//   "open <list> <ms> <x> <y>"  from the Enter that chose a command to the end of the paint that first shows
//                       the list's rows (the window's whole update, its copy to the screen included); the
//                       middle of its first row's first cell on the screen
//   "button <name> <x> <y>"  after each "open": the middle of each button of the list's form on the screen
//   "box <ms> <text>"   a message box shown, <ms> after the last key pressed or click made before it
//   "report <ms>"       a report's preview window shown, <ms> after the last key pressed or click made before it
#include "../probekit.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QWidget>
#include <cstdio>

namespace {

class Probe : public QObject {
public:
    explicit Probe(std::FILE* out) : out_(out) { clock_.start(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress: {
            // A key press reaches the focus widget and may go on to its parents: the first delivery counts.
            auto* key = static_cast<QKeyEvent*>(event);
            if (key->isAutoRepeat() || key->timestamp() == lastKeyStamp_)
                break;
            lastKeyStamp_ = key->timestamp();
            lastInputNs_ = clock_.nsecsElapsed();
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                chosenNs_ = lastInputNs_;
                armed_ = true;
            }
            break;
        }
        case QEvent::MouseButtonRelease:
            // A click is made on the release, which reaches the widget under the mouse first.
            if (event->spontaneous() && static_cast<QMouseEvent*>(event)->timestamp() != lastClickStamp_) {
                lastClickStamp_ = static_cast<QMouseEvent*>(event)->timestamp();
                lastInputNs_ = clock_.nsecsElapsed();
            }
            break;
        case QEvent::Show:
            if (auto* box = qobject_cast<QMessageBox*>(watched)) {
                std::fprintf(out_, "box %.1f %s\n", double(clock_.nsecsElapsed() - lastInputNs_) / 1e6,
                             qPrintable(box->text().left(40).simplified()));
                std::fflush(out_);
            } else if (watched->inherits("report::ReportWindow")) {
                std::fprintf(out_, "report %.1f\n", double(clock_.nsecsElapsed() - lastInputNs_) / 1e6);
                std::fflush(out_);
            }
            break;
        case QEvent::Paint:
            if (armed_ && updating_)
                if (auto* view = qobject_cast<QAbstractItemView*>(watched->parent()))
                    if (view->viewport() == watched && view->objectName().startsWith(QLatin1String("lv")) &&
                        view->model() && view->model()->rowCount() > 0)
                        shown_ = view;
            break;
        case QEvent::UpdateRequest:
            // A window's update paints what changed and copies it to the screen: delivered here, so that its
            // end is seen.
            if (armed_ && !updating_ && watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow()) {
                updating_ = true;
                shown_ = nullptr;
                QCoreApplication::sendEvent(watched, event);
                updating_ = false;
                if (shown_) {
                    armed_ = false;
                    const double ms = double(clock_.nsecsElapsed() - chosenNs_) / 1e6;
                    const QRect first = shown_->visualRect(shown_->model()->index(0, 0));
                    const QPoint at = shown_->viewport()->mapToGlobal(first.center());
                    std::fprintf(out_, "open %s %.1f %d %d\n", qPrintable(shown_->objectName()), ms, at.x(), at.y());
                    for (const QPushButton* button : shown_->parentWidget()->findChildren<QPushButton*>()) {
                        const QPoint middle = button->mapToGlobal(button->rect().center());
                        std::fprintf(out_, "button %s %d %d\n", qPrintable(button->objectName()), middle.x(),
                                     middle.y());
                    }
                    std::fflush(out_);
                }
                return true;
            }
            break;
        default: break;
        }
        return false;
    }

private:
    std::FILE* out_;
    QElapsedTimer clock_;
    qint64 chosenNs_ = 0;
    qint64 lastInputNs_ = 0;
    quint64 lastKeyStamp_ = ~quint64(0);
    quint64 lastClickStamp_ = ~quint64(0);
    bool armed_ = false;
    bool updating_ = false;
    const QAbstractItemView* shown_ = nullptr;
};

void Install()
{
    probekit::Install<Probe>();
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(Install)
