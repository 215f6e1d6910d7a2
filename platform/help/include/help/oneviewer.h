#pragma once
// One help viewer per help file for a user on a display: the first viewer of a file holds it, and a viewer
// started for the same file later hands its page over to the holder, which comes to the front, and ends.
#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QString>
#include <memory>

namespace help {

class OneViewer : public QObject {
    Q_OBJECT
public:
    // `file` is the help file as the viewer opens it; `folder` is where the lock and the socket live (when
    // empty, the user's own runtime folder, rt::UserRuntimeFolder; without one, or where the socket's path would
    // be too long for a local socket, there is no lock and every viewer holds its file).
    explicit OneViewer(const QString& file, const QString& folder = {});
    ~OneViewer() override;

    // True when this viewer is the first for the file; it then holds the file and listens for the later ones.
    bool Claim();
    // Asks the viewer that holds the file to show `page` (its current page when empty) and come to the
    // front. True when it answered within `waitMs`.
    bool HandOver(const QString& page, int waitMs = 3000);

signals:
    // A later viewer handed its page over.
    void showRequested(const QString& page);

private:
    QString base_;  // the lock file and socket, without their endings
    std::unique_ptr<QLockFile> lock_;
    QLocalServer server_;
};

// Shows `window` above the other windows, restored if it was minimized, with the keyboard in it.
void BringToFront(class QWidget* window);
// Shows `window` for the first time, with the keyboard in it, with or without a window manager.
void ShowWithKeyboard(class QWidget* window);
// Once the viewer's window has closed: without a window manager, which would do it, the keyboard goes back to the
// window that had it when the viewer last took it (a window of the program), rather than to the whole screen,
// where the program would take no keys until clicked.
void GiveKeyboardBack();

}  // namespace help
