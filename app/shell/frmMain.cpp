// frmMain: the main window, its menus, its backdrop and its child windows.
#include "frmMain.h"

#include "MainCommands.h"
#include "forms/modGlobal.h"
#include "pictures/pictures.h"
#include "rt/app.h"
#include "rt/errors.h"
#include "rt/events.h"
#include "rt/forms.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPainter>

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
    setCentralWidget(mdi_);
    setCursor(Qt::ArrowCursor);
    resize(rt::TwipsSize(12000, 9000));
    BuildMenus();
    WireCommands(*this);
    // The menu's shortcuts belong to the main window and win over the keys of its child windows'
    // text boxes (Ctrl+X is File > eXit, not Cut).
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
    rt::ResumeNext([this] { mdi_->cascadeSubWindows(); });
}

namespace {
// Tiles the open, not minimized child windows side by side (vertically) or one above the other.
void Tile(QMdiArea* mdi, Qt::Orientation orientation)
{
    QList<QMdiSubWindow*> windows;
    for (QMdiSubWindow* w : mdi->subWindowList())
        if (!w->isMinimized() && w->isVisible())
            windows << w;
    if (windows.isEmpty())
        return;
    const QRect area = mdi->viewport()->rect();
    const int count = static_cast<int>(windows.size());
    for (int i = 0; i < count; ++i) {
        if (orientation == Qt::Vertical) {
            const int width = area.width() / count;
            windows[i]->setGeometry(i * width, 0, width, area.height());
        } else {
            const int height = area.height() / count;
            windows[i]->setGeometry(0, i * height, area.width(), height);
        }
    }
}
}  // namespace

void frmMain::mnuWindowV_Click()
{
    rt::ResumeNext([this] { Tile(mdi_, Qt::Vertical); });
}

void frmMain::mnuWindowH_Click()
{
    rt::ResumeNext([this] { Tile(mdi_, Qt::Horizontal); });
}

void frmMain::mnuWindowArrangeIcons_Click()
{
    // Minimized child windows in a row along the bottom of the frame.
    rt::ResumeNext([this] {
        const QRect area = mdi_->viewport()->rect();
        int x = 0;
        for (QMdiSubWindow* w : mdi_->subWindowList()) {
            if (!w->isMinimized())
                continue;
            const QSize size = w->size();
            w->move(x, area.height() - size.height());
            x += size.width();
        }
    });
}

QWidget* frmMain::FindChildForm(const QString& formName) const
{
    for (QMdiSubWindow* w : mdi_->subWindowList())
        if (w->widget() && w->widget()->objectName() == formName)
            return w->widget();
    return nullptr;
}

QWidget* frmMain::ShowChild(const QString& formName, const std::function<QWidget*()>& make)
{
    if (QWidget* open = FindChildForm(formName)) {
        QMdiSubWindow* sub = qobject_cast<QMdiSubWindow*>(open->parentWidget());
        if (sub) {
            if (sub->isMinimized())
                sub->showNormal();
            mdi_->setActiveSubWindow(sub);
            sub->raise();
        }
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
    sub->show();
    mdi_->setActiveSubWindow(sub);
    return form;
}

bool frmMain::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        const QKeySequence pressed(key->keyCombination());
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget && widget->window() == this) {
            for (QAction* item : std::as_const(actions_)) {
                if (!item->shortcut().isEmpty() && item->shortcut() == pressed) {
                    // Leave the event unaccepted so the shortcut, not the text box, takes the key.
                    event->ignore();
                    return true;
                }
            }
        }
    }
    return QMainWindow::eventFilter(watched, event);
}
