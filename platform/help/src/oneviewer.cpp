// One help viewer per help file: a lock file held by the first viewer and a local socket it answers on.
#include "help/oneviewer.h"

#include "rt/app.h"

#include <QCryptographicHash>
#include <QGuiApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLocalSocket>
#include <QThread>
#include <QWidget>
#include <unistd.h>
#ifdef KESTROVA_HELP_X11
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#endif

namespace help {

namespace {
constexpr char kShown = '+';
}  // namespace

OneViewer::OneViewer(const QString& file, const QString& folder)
{
    // Per user, display and file: the same file named in another way is still the same file.
    const QString canonical = QFileInfo(file).canonicalFilePath();
    const QString identity = QStringLiteral("%1|%2|%3")
                                 .arg(::getuid())
                                 .arg(qEnvironmentVariable("WAYLAND_DISPLAY") + qEnvironmentVariable("DISPLAY"))
                                 .arg(canonical.isEmpty() ? QFileInfo(file).absoluteFilePath() : canonical);
    const QByteArray hash = QCryptographicHash::hash(identity.toUtf8(), QCryptographicHash::Sha1).toHex().left(16);
    // Only a folder of the user's own: a lock or socket in a shared folder could be another user's.
    const QString place = folder.isEmpty() ? rt::UserRuntimeFolder() : folder;
    const QString base = QDir(place).filePath(QStringLiteral("khelp-") + QString::fromLatin1(hash));
    // A hand-over needs the socket: where its path is too long, every viewer shows its file itself.
    if (place.isEmpty() || !rt::FitsLocalSocket(base + QStringLiteral(".socket")))
        return;
    base_ = base;
    lock_ = std::make_unique<QLockFile>(base_ + QStringLiteral(".lock"));
    lock_->setStaleLockTime(0);  // stale only when its viewer is gone
    server_.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&server_, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = server_.nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                if (!socket->canReadLine())
                    return;
                const QString page = QString::fromUtf8(socket->readLine()).chopped(1);
                socket->write(&kShown, 1);
                socket->flush();
                emit showRequested(page);
            });
        }
    });
}

OneViewer::~OneViewer()
{
    server_.close();
    if (lock_ && lock_->isLocked())
        lock_->unlock();
}

bool OneViewer::Claim()
{
    if (!lock_)
        return true;  // no private place for the lock: every viewer is a first one
    if (!lock_->tryLock(0))
        return false;
    const QString socket = base_ + QStringLiteral(".socket");
    QLocalServer::removeServer(socket);  // left by a viewer that ended without closing it
    server_.listen(socket);
    return true;
}

bool OneViewer::HandOver(const QString& page, int waitMs)
{
    if (!lock_)
        return false;
    // The holder may have taken the lock a moment ago and not be listening yet.
    const QDeadlineTimer deadline(waitMs);
    while (!deadline.hasExpired()) {
        QLocalSocket socket;
        socket.connectToServer(base_ + QStringLiteral(".socket"));
        if (socket.waitForConnected(int(qMax<qint64>(1, deadline.remainingTime())))) {
            QByteArray line = page.toUtf8();
            line.replace('\n', ' ');
            socket.write(line + '\n');
            while (socket.bytesAvailable() < 1 && !deadline.hasExpired() &&
                   socket.state() == QLocalSocket::ConnectedState)
                socket.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())));
            return socket.read(1) == QByteArray(1, kShown);
        }
        QThread::msleep(50);
    }
    return false;
}

namespace {
#ifdef KESTROVA_HELP_X11
Display* XDisplay()
{
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->display() : nullptr;
}

bool WindowManagerRuns(Display* display)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0, left = 0;
    unsigned char* data = nullptr;
    const Atom supported = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    const bool manager = XGetWindowProperty(display, DefaultRootWindow(display), supported, 0, 1, False, XA_WINDOW,
                                            &type, &format, &count, &left, &data) == Success &&
                         count == 1;
    if (data)
        XFree(data);
    return manager;
}

// The window that had the keyboard when the viewer last took it (a window of the program, as a rule).
Window keyboardFrom = None;

void NoteWhereTheKeyboardIs(QWidget* window)
{
    Display* display = XDisplay();
    if (!display)
        return;
    Window focus = None;
    int revert = 0;
    XGetInputFocus(display, &focus, &revert);
    if (focus != None && focus != PointerRoot && focus != DefaultRootWindow(display) && focus != window->winId())
        keyboardFrom = focus;
}
#endif

// On X the request to take the keyboard carries the time of the viewer's own last event, older than the keys
// the user has typed into the program since: the server or the window manager would refuse it. It is made here
// as a pager makes it, for the current time: with a window manager through it, without one directly.
bool ActivateOnX(QWidget* window)
{
#ifdef KESTROVA_HELP_X11
    Display* display = XDisplay();
    if (!display)
        return false;
    NoteWhereTheKeyboardIs(window);
    const Window id = window->winId();
    XRaiseWindow(display, id);
    if (WindowManagerRuns(display)) {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = id;
        event.xclient.message_type = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = 2;  // from a pager: the user's own choice
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask,
                   &event);
    } else {
        XSetInputFocus(display, id, RevertToParent, CurrentTime);
    }
    XFlush(display);
    return true;
#else
    Q_UNUSED(window);
    return false;
#endif
}
}  // namespace

void BringToFront(QWidget* window)
{
    if (window->isMinimized())
        window->showNormal();
    window->show();
    window->raise();
    if (!ActivateOnX(window))
        window->activateWindow();
}

void ShowWithKeyboard(QWidget* window)
{
#ifdef KESTROVA_HELP_X11
    NoteWhereTheKeyboardIs(window);
#endif
    window->show();
    // Its request carries the time of its own newest event, later than anything the user did in the program
    // that started it.
    window->activateWindow();
}

void GiveKeyboardBack()
{
#ifdef KESTROVA_HELP_X11
    Display* display = XDisplay();
    if (!display || keyboardFrom == None || WindowManagerRuns(display))
        return;
    // A window that has gone or is no longer shown meanwhile is an error that the server reports and that
    // changes nothing: the keyboard stays with the whole screen.
    XSetInputFocus(display, keyboardFrom, RevertToParent, CurrentTime);
    XFlush(display);
#endif
}

}  // namespace help
