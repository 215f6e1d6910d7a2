#pragma once
// frmMain: the main window, a multiple-document frame with the program's menus.
#include <QDate>
#include <QMainWindow>
#include <QList>
#include <QMap>
#include <QPixmap>
#include <functional>

class QAction;
class QKeyEvent;
class QMdiArea;
class QMdiSubWindow;
class QMenu;

class frmMain : public QMainWindow {
    Q_OBJECT
public:
    explicit frmMain(QWidget* parent = nullptr);
    ~frmMain() override;

    // The one main window of the run (nullptr before start-up creates it).
    static frmMain* instance();

    void MDIForm_Load();

    // The backdrop of a day of the week (Qt::Sunday = 7 is the first day of the table).
    static QString BackdropFor(const QDate& date);
    const QPixmap& Picture() const { return picture_; }

    QMdiArea* mdiArea() const { return mdi_; }
    QAction* action(const QString& name) const;  // a menu item by its name ("mnuAddExit")
    QMenu* menu(const QString& name) const;      // a menu by its name ("mnuAdd")

    // Shows a child form inside the frame, or brings the open one forward without reloading it.
    // `make` creates the form when it is not open (it loads itself as it is made); the form is found
    // by its object name.
    QWidget* ShowChild(const QString& formName, const std::function<QWidget*()>& make);
    QWidget* FindChildForm(const QString& formName) const;

    // Menu handlers
    void mnuAddExit_Click();
    void mnuWindowCascade_Click();
    void mnuWindowV_Click();
    void mnuWindowH_Click();
    void mnuWindowArrangeIcons_Click();

    // The commands of the other menus, each defined by its own module and wired from outside before the window
    // is loaded: name of the item -> handler.
    void SetCommand(const QString& itemName, std::function<void()> handler);

    // The date the backdrop is chosen by (tests set it before the load).
    static std::function<QDate()> Today;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildMenus();
    void MDIForm_Unload();
    // The menus of the bar whose access key is `letter` (upper case), in bar order.
    QList<QMenu*> MenusByAccessKey(QChar letter) const;
    void OpenMenuByAccessKey(const QList<QMenu*>& menus);
    bool IsCloseChild(const QKeyEvent* key) const;  // the Close key, with a child window active
    // The top child window that shows its form becomes the active one, with the keyboard in it (after the
    // Windows commands): a minimized window never takes the keys meant for the window the user sees on top.
    void ActivateTopChild();
    // The same when the active child window is minimized or none is active (after a window was minimized or
    // closed).
    void KeysAwayFromMinimized();
    // Keys while a menu of the bar is open, and keys for a control of this window; true when taken.
    bool KeyInOpenMenu(QMenu* menu, QKeyEvent* key);
    bool KeyInWindow(QWidget* widget, QKeyEvent* key);

    QMdiArea* mdi_ = nullptr;
    QPixmap picture_;
    QMap<QString, QAction*> actions_;
    QMap<QString, QMenu*> menus_;
    bool altDownInMenu_ = false;  // Alt went down while a menu was open, no other key since
    bool replayingAlt_ = false;
};
