// frmMain: the main window, its menus, its backdrop and its child windows.
#include "frmMain.h"

#include "EngineStartup.h"
#include "forms/modGlobal.h"
#include "pictures/pictures.h"
#include "rt/app.h"
#include "rt/errors.h"
#include "rt/events.h"
#include "rt/forms.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <algorithm>

namespace {
frmMain* theMainWindow = nullptr;

// The frame's client area: green where the backdrop picture does not cover it.
class BackdropArea : public QMdiArea {
public:
    explicit BackdropArea(frmMain* owner) : QMdiArea(owner), owner_(owner) { setBackground(rt::VbColor(0x0000C000)); }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QMdiArea::paintEvent(event);
        if (owner_->Picture().isNull())
            return;
        QPainter painter(viewport());
        painter.drawPixmap(0, 0, owner_->Picture());
    }

private:
    frmMain* owner_;
};

struct Item {
    const char* name;
    const char* caption;
    QKeySequence shortcut;
};
struct MenuDef {
    const char* name;
    const char* caption;
    std::vector<Item> items;
};

const std::vector<MenuDef>& MenuBar()
{
    static const std::vector<MenuDef> menus = {
        {"mnuAdd",
         "&File",
         {{"mnuAddNewLoco", "Add New Locomotive", {}},
          {"mnuAddNewCar", "Add New Rolling Stock", {}},
          {"mnuAddNewSet", "Add New Train Set", {}},
          {"mnuAddNewTrack", "Add New Track", {}},
          {"mnuAddNewAccessory", "Add New Accessory", {}},
          {"mnuAddExit", "eXit", QKeySequence(Qt::CTRL | Qt::Key_X)}}},
        {"mnuEdit",
         "&Update",
         {{"mnuEditLoco", "Locomotive Records", {}},
          {"mnuEditCar", "Rolling Stock Records", {}},
          {"mnuEditTrainSet", "Train Set Records", {}},
          {"mnuEditTrack", "Track Records", {}},
          {"mnuEditAccessory", "Accessory Records", {}},
          {"mnuEditProfile", "Owner Information", {}}}},
        {"mnuUtils",
         "&Utils",
         {{"mnuUtilDeleteLoco", "Delete Locomotive Records", {}},
          {"mnuUtilDeleteCar", "Delete Rolling Stock Records", {}},
          {"mnuUtilDeleteSet", "Delete Train Set Records", {}},
          {"mnuUtilDeleteTrack", "Delete Track Records", {}},
          {"mnuUtilDeleteAccessory", "Delete Accessory Records", {}}}},
        {"mnuReports",
         "&Reports",
         {{"mnuReportLoco", "Locomotive Report", {}},
          {"mnuReportLocosByLine", "Locomotives Grouped By Rail Line", {}},
          {"mnuReportCar", "Rolling Stock Report", {}},
          {"mnuReportCarsByLine", "Rolling Stock Grouped By Rail Line", {}},
          {"mnuReportSet", "Full Train Set Report", {}},
          {"mnuReportSetsByLine", "Full Sets Grouped By Rail Line", {}},
          {"mnuReportTrack", "Track Report", {}},
          {"mnuReportAccessory", "Accessory Report", {}}}},
        {"mnuWindows",
         "&Windows",
         {{"mnuWindowCascade", "Cascade", {}},
          {"mnuWindowV", "Tile Vertically", {}},
          {"mnuWindowH", "Tile Horizontally", {}},
          {"mnuWindowArrangeIcons", "Arrange Icons", {}}}},
        {"mnuHelp",
         "&Help",
         {{"mnuHelpShowHelp", "Kestrova Help", QKeySequence(Qt::CTRL | Qt::Key_H)},
          {"mnuHelpAbout", "About Kestrova", QKeySequence(Qt::CTRL | Qt::Key_T)}}},
    };
    return menus;
}
}  // namespace

std::function<QDate()> frmMain::Today = [] { return QDate::currentDate(); };

frmMain::frmMain(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("frmMain"));
    theMainWindow = this;
    mdi_ = new BackdropArea(this);
    mdi_->setObjectName(QStringLiteral("MDIClient"));
    // A child window reaching past the client area can be scrolled to.
    mdi_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mdi_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(mdi_);
    setCursor(Qt::ArrowCursor);
    resize(rt::TwipsSize(12000, 9000));
    BuildMenus();
    // The menu's shortcuts and access keys work whatever child window control has the focus (see
    // eventFilter).
    qApp->installEventFilter(this);
}

frmMain::~frmMain()
{
    qApp->removeEventFilter(this);
    if (theMainWindow == this)
        theMainWindow = nullptr;
}

frmMain* frmMain::instance()
{
    return theMainWindow;
}

void frmMain::BuildMenus()
{
    for (const MenuDef& def : MenuBar()) {
        QMenu* menu = menuBar()->addMenu(QString::fromLatin1(def.caption));
        menu->setObjectName(QString::fromLatin1(def.name));
        menus_.insert(menu->objectName(), menu);
        bool first = true;
        for (const Item& item : def.items) {
            if (!first)
                menu->addSeparator();
            first = false;
            QAction* action = menu->addAction(QString::fromLatin1(item.caption));
            action->setObjectName(QString::fromLatin1(item.name));
            if (!item.shortcut.isEmpty()) {
                action->setShortcut(item.shortcut);
                action->setShortcutContext(Qt::WindowShortcut);
            }
            actions_.insert(action->objectName(), action);
        }
    }
    SetCommand(QStringLiteral("mnuAddExit"), [this] { mnuAddExit_Click(); });
    SetCommand(QStringLiteral("mnuWindowCascade"), [this] { mnuWindowCascade_Click(); });
    SetCommand(QStringLiteral("mnuWindowV"), [this] { mnuWindowV_Click(); });
    SetCommand(QStringLiteral("mnuWindowH"), [this] { mnuWindowH_Click(); });
    SetCommand(QStringLiteral("mnuWindowArrangeIcons"), [this] { mnuWindowArrangeIcons_Click(); });
}

void frmMain::SetCommand(const QString& itemName, std::function<void()> handler)
{
    QAction* item = action(itemName);
    if (!item)
        return;
    item->disconnect(this);
    connect(item, &QAction::triggered, this, [handler = std::move(handler)] { handler(); });
}

QAction* frmMain::action(const QString& name) const
{
    return actions_.value(name);
}

QMenu* frmMain::menu(const QString& name) const
{
    return menus_.value(name);
}

QString frmMain::BackdropFor(const QDate& date)
{
    // Sunday first.
    static const char* const pictures[] = {"\\images\\tmp-01.wmf", "\\images\\tmp-09.wmf", "\\images\\tmp-10.wmf",
                                           "\\images\\tmp-04.wmf", "\\images\\tmp-03.wmf", "\\images\\tmp-06.wmf",
                                           "\\images\\tmp-07.wmf"};
    return QString::fromLatin1(pictures[date.dayOfWeek() % 7]);
}

void frmMain::MDIForm_Load()
{
    rt::SetScreenPointer(rt::Pointer::Arrow);
    auto handler = [](const rt::RuntimeError& e) {
        if (e.number() == rt::errObjectNotSet || e.number() == rt::errInterfaceNotSupported)
            StartRegistration();
        // A failure of this engine creation ends the load and goes to start-up's error handling.
        objEngine = NewEngine();
        return rt::Resume::Next;
    };
    rt::RunSteps({[] { QApplication::clipboard()->clear(); },
                  [this] {
                      setWindowTitle(rt::AppTitle() + QStringLiteral("  -  ") + QString::number(rt::AppMajor()) +
                                     QStringLiteral(".") + QString::number(rt::AppMinor()) +
                                     QStringLiteral(".1  Main Screen Menu"));
                  },
                  [this] { setWindowIcon(pictures::LoadIcon(QStringLiteral("\\images\\dunmarrow.ico"))); },
                  [this] {
                      picture_ = pictures::LoadPicture(BackdropFor(Today()));
                      mdi_->viewport()->update();
                  },
                  [] { objEngine = NewEngine(); }, [] { rt::SetScreenPointer(rt::Pointer::Arrow); }},
                 handler);
}

void frmMain::closeEvent(QCloseEvent* event)
{
    // Closing the frame closes its child windows first, then the unload ends the program.
    mdi_->closeAllSubWindows();
    event->accept();
    MDIForm_Unload();
}

void frmMain::MDIForm_Unload()
{
    ShutDown();
}

void frmMain::mnuAddExit_Click()
{
    rt::ResumeNext([this] { close(); });
}

void frmMain::mnuWindowCascade_Click()
{
    rt::ResumeNext({[this] { mdi_->cascadeSubWindows(); }, [this] { ActivateTopChild(); }});
}

namespace {
// A form with a fixed border: its size is its own, never another.
bool HasFixedSize(const QWidget* form)
{
    return form && form->minimumSize() == form->maximumSize();
}

// Tiles the open, not minimized child windows side by side (vertically) or one above the other, each in its
// share of the client area; a maximized one is restored first, as a cascade restores it. A window of a fixed
// size keeps it: it is placed at the start of its share, moved back as far as needed to stay inside the client
// area, and may overlap its neighbours.
void Tile(QMdiArea* mdi, Qt::Orientation orientation)
{
    QList<QMdiSubWindow*> windows;
    for (QMdiSubWindow* w : mdi->subWindowList())
        if (!w->isMinimized() && w->isVisible())
            windows << w;
    for (QMdiSubWindow* w : windows)
        if (w->isMaximized())
            w->showNormal();
    if (windows.isEmpty())
        return;
    const QRect area = mdi->viewport()->rect();
    const int count = static_cast<int>(windows.size());
    for (int i = 0; i < count; ++i) {
        QRect share;
        if (orientation == Qt::Vertical) {
            const int width = area.width() / count;
            share = QRect(i * width, 0, width, area.height());
        } else {
            const int height = area.height() / count;
            share = QRect(0, i * height, area.width(), height);
        }
        QMdiSubWindow* w = windows[i];
        if (!HasFixedSize(w->widget())) {
            w->setGeometry(share);
            continue;
        }
        const QSize size = w->size();
        w->move(std::max(0, std::min(share.left(), area.width() - size.width())),
                std::max(0, std::min(share.top(), area.height() - size.height())));
    }
}
}  // namespace

void frmMain::mnuWindowV_Click()
{
    rt::ResumeNext({[this] { Tile(mdi_, Qt::Vertical); }, [this] { ActivateTopChild(); }});
}

void frmMain::mnuWindowH_Click()
{
    rt::ResumeNext({[this] { Tile(mdi_, Qt::Horizontal); }, [this] { ActivateTopChild(); }});
}

void frmMain::mnuWindowArrangeIcons_Click()
{
    // Minimized child windows in a row along the bottom of the frame.
    rt::ResumeNext({[this] {
                        const QRect area = mdi_->viewport()->rect();
                        int x = 0;
                        for (QMdiSubWindow* w : mdi_->subWindowList()) {
                            if (!w->isMinimized())
                                continue;
                            const QSize size = w->size();
                            w->move(x, area.height() - size.height());
                            x += size.width();
                        }
                    },
                    [this] { ActivateTopChild(); }});
}

QWidget* frmMain::FindChildForm(const QString& formName) const
{
    for (QMdiSubWindow* w : mdi_->subWindowList())
        if (w->widget() && w->widget()->objectName() == formName)
            return w->widget();
    return nullptr;
}

namespace {
// The control of `form` that takes the keyboard when the form becomes active: the one the form gave the focus to,
// else the form itself where it takes the keys, else its first control in tab order.
QWidget* FocusTarget(QWidget* form)
{
    if (QWidget* given = form->focusWidget())
        return given;
    if (form->focusProxy() || form->focusPolicy() != Qt::NoFocus)
        return form;
    for (QWidget* w = form->nextInFocusChain(); w && w != form; w = w->nextInFocusChain())
        if (form->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisibleTo(form))
            return w;
    return form;
}

// The top child window that shows its form (neither minimized nor hidden), or nullptr.
QMdiSubWindow* TopShownChild(const QMdiArea* mdi)
{
    const QList<QMdiSubWindow*> stacked = mdi->subWindowList(QMdiArea::StackingOrder);
    for (auto w = stacked.crbegin(); w != stacked.crend(); ++w)
        if ((*w)->isVisible() && !(*w)->isMinimized())
            return *w;
    return nullptr;
}

// The child window becomes the active one, raised, with the keyboard in its form, and the frame becomes the
// active window of the desktop: the user types into the window that has just opened.
void Activate(QMdiArea* mdi, QMdiSubWindow* sub)
{
    // Made active before it is restored: the restore gives the keyboard back to the control that had it.
    mdi->setActiveSubWindow(sub);
    if (sub->isMinimized())
        sub->showNormal();
    sub->raise();
    QWidget* frame = mdi->window();
    if (frame->isVisible() && QApplication::activeWindow() != frame)
        frame->activateWindow();
    if (QWidget* form = sub->widget())
        FocusTarget(form)->setFocus(Qt::ActiveWindowFocusReason);
}

// A form with a fixed size (a fixed border) keeps it: its child window, which cannot be made smaller than the
// form, cannot be made larger either (it can still be minimized).
void KeepFixedSize(QMdiSubWindow* sub, const QWidget* form)
{
    if (!HasFixedSize(form))
        return;
    sub->adjustSize();
    sub->setMaximumSize(sub->size());
}
}  // namespace

QWidget* frmMain::ShowChild(const QString& formName, const std::function<QWidget*()>& make)
{
    if (QWidget* open = FindChildForm(formName)) {
        if (auto* sub = qobject_cast<QMdiSubWindow*>(open->parentWidget()))
            Activate(mdi_, sub);
        return open;
    }
    QWidget* form = make();
    if (!form)
        return nullptr;
    form->setObjectName(formName);
    QMdiSubWindow* sub = mdi_->addSubWindow(form, form->windowFlags() | Qt::SubWindow);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->setWindowTitle(form->windowTitle());
    sub->setWindowIcon(form->windowIcon());
    // However a window is minimized (its button, its window menu, the program), the keys go on to the window
    // the user sees on top.
    connect(sub, &QMdiSubWindow::windowStateChanged, this, [this](Qt::WindowStates before, Qt::WindowStates now) {
        if ((now & Qt::WindowMinimized) && !(before & Qt::WindowMinimized))
            KeysAwayFromMinimized();
    });
    // A window that closes leaves the keys to the window on top, never to a minimized one the frame picked.
    connect(
        sub, &QObject::destroyed, this, [this] { KeysAwayFromMinimized(); }, Qt::QueuedConnection);
    sub->show();
    KeepFixedSize(sub, form);
    Activate(mdi_, sub);
    return form;
}

void frmMain::ActivateTopChild()
{
    if (QMdiSubWindow* top = TopShownChild(mdi_))
        Activate(mdi_, top);
}

void frmMain::KeysAwayFromMinimized()
{
    // With every child window minimized the active one stays active, as its highlighted icon shows: no control
    // of it takes typed keys, and the Close key closes it.
    const QMdiSubWindow* active = mdi_->activeSubWindow();
    if (!active || active->isMinimized())
        ActivateTopChild();
}

namespace {
// A box that takes typed input: a text box, a rich text box, an editable combo box, a spin box or a date picker,
// and any control of a dialog. In these the box's own cut, copy and paste keys come before the menu's shortcuts,
// and Ctrl+X never ends the program.
bool TakesTypedInput(const QWidget* widget)
{
    if (qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QTextEdit*>(widget) ||
        qobject_cast<const QPlainTextEdit*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget))
        return true;
    if (const auto* combo = qobject_cast<const QComboBox*>(widget); combo && combo->isEditable())
        return true;
    for (const QWidget* w = widget; w; w = w->isWindow() ? nullptr : w->parentWidget())
        if (qobject_cast<const QDialog*>(w))
            return true;
    return false;
}

bool IsCutCopyOrPaste(const QKeyEvent* key)
{
    return key->matches(QKeySequence::Cut) || key->matches(QKeySequence::Copy) || key->matches(QKeySequence::Paste);
}

// Alt and a letter, nothing else held.
QChar AltLetter(const QKeyEvent* key)
{
    if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::AltModifier || key->key() < Qt::Key_A || key->key() > Qt::Key_Z)
        return {};
    return QChar(u'A' + (key->key() - Qt::Key_A));
}
}  // namespace

QList<QMenu*> frmMain::MenusByAccessKey(QChar letter) const
{
    QList<QMenu*> found;
    if (letter.isNull())
        return found;
    for (QAction* top : menuBar()->actions()) {
        const QString title = top->text();
        const qsizetype amp = title.indexOf(QLatin1Char('&'));
        if (top->menu() && top->isVisible() && amp >= 0 && amp + 1 < title.size() && title[amp + 1].toUpper() == letter)
            found << top->menu();
    }
    return found;
}

bool frmMain::IsCloseChild(const QKeyEvent* key) const
{
    return key->matches(QKeySequence::Close) && mdi_->activeSubWindow();
}

void frmMain::OpenMenuByAccessKey(const QList<QMenu*>& menus)
{
    // The next of the menus after the one open (or highlighted), the first when none of them is.
    const qsizetype current = menus.indexOf(menuBar()->activeAction() ? menuBar()->activeAction()->menu() : nullptr);
    QMenu* next = menus[(current + 1) % menus.size()];
    menuBar()->setActiveAction(next->menuAction());
    // Opened from the keyboard: its first item is highlighted, as an access key of the bar opens a menu.
    for (QAction* item : next->actions()) {
        if (!item->isSeparator() && item->isVisible() && item->isEnabled()) {
            next->setActiveAction(item);
            break;
        }
    }
}

bool frmMain::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::ShortcutOverride || type == QEvent::KeyPress || type == QEvent::KeyRelease) {
        auto* key = static_cast<QKeyEvent*>(event);
        auto* menu = qobject_cast<QMenu*>(watched);
        if (menu && menus_.values().contains(menu)) {
            if (KeyInOpenMenu(menu, key))
                return true;
        } else if (auto* widget = qobject_cast<QWidget*>(watched); widget && widget->window() == this) {
            if (KeyInWindow(widget, key))
                return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

bool frmMain::KeyInOpenMenu(QMenu* menu, QKeyEvent* key)
{
    const QEvent::Type type = key->type();
    // While a menu of the bar is open, Alt with a menu's access key moves to that menu. Qt closes the menu as
    // soon as Alt goes down; here Alt alone closes it as it comes up, so that Alt+U can move on.
    if (key->key() == Qt::Key_Alt && !replayingAlt_) {
        if (type == QEvent::KeyPress) {
            altDownInMenu_ = true;
            return true;
        }
        if (type == QEvent::KeyRelease && altDownInMenu_) {
            altDownInMenu_ = false;
            if (menu->isVisible()) {
                QKeyEvent altDown(QEvent::KeyPress, Qt::Key_Alt, Qt::AltModifier);
                replayingAlt_ = true;
                QCoreApplication::sendEvent(menu, &altDown);
                replayingAlt_ = false;
            }
            return true;
        }
    }
    const QList<QMenu*> menus = MenusByAccessKey(AltLetter(key));
    if (type == QEvent::ShortcutOverride && !menus.isEmpty()) {
        key->accept();
        return true;
    }
    if (type != QEvent::KeyPress)
        return false;
    altDownInMenu_ = false;
    if (menus.isEmpty())
        return false;
    if (!key->isAutoRepeat())
        OpenMenuByAccessKey(menus);
    return true;
}

bool frmMain::KeyInWindow(QWidget* widget, QKeyEvent* key)
{
    if (key->type() == QEvent::ShortcutOverride) {
        // A typing box's own cut, copy and paste come first (Ctrl+X cuts there, or does nothing where the box
        // cannot cut); elsewhere the menu's shortcuts win over the keys of the child windows' controls (Ctrl+X
        // is File > eXit).
        if (TakesTypedInput(widget) && IsCutCopyOrPaste(key)) {
            key->accept();
            return true;
        }
        // An access key that several menus share, and the Close key of the child windows, are handled on
        // their key press (below).
        if (MenusByAccessKey(AltLetter(key)).size() > 1 || IsCloseChild(key)) {
            key->accept();
            return true;
        }
        const QKeySequence pressed(key->keyCombination());
        for (QAction* item : std::as_const(actions_)) {
            if (!item->shortcut().isEmpty() && item->shortcut() == pressed) {
                // Leave the event unaccepted so the shortcut, not the control, takes the key.
                key->ignore();
                return true;
            }
        }
        return false;
    }
    if (key->type() != QEvent::KeyPress || key->isAutoRepeat())
        return false;
    // Repeated Alt+U moves between the menus that share the key U, one open at a time.
    const QList<QMenu*> menus = MenusByAccessKey(AltLetter(key));
    if (menus.size() > 1) {
        OpenMenuByAccessKey(menus);
        return true;
    }
    // The Close key that a child window's own window menu shows (Ctrl+W) closes the active child window.
    if (IsCloseChild(key)) {
        mdi_->closeActiveSubWindow();
        return true;
    }
    return false;
}
