// The help viewer's window: contents tree and page view.
#include "help/helpwindow.h"

#include <QAction>
#include <QDesktopServices>
#include <QHeaderView>
#include <QSignalBlocker>
#include <QSplitter>
#include <QStyle>
#include <QTextDocument>
#include <QToolBar>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace help {

namespace {
// The item data that holds a topic's page path: AddTopics writes it, the selection handler and
// SelectTopicOf read it.
constexpr int kPathRole = Qt::UserRole + 1;
}

HelpBrowser::HelpBrowser(std::shared_ptr<const ChmFile> chm, QWidget* parent)
    : QTextBrowser(parent), chm_(std::move(chm))
{
    // Links are followed here, so that none of them leaves the help file by accident.
    setOpenLinks(false);
    setOpenExternalLinks(false);
    // With both settings off, a click only emits this signal, and Follow decides what happens.
    connect(this, &QTextBrowser::anchorClicked, this, &HelpBrowser::Follow);
}

QVariant HelpBrowser::loadResource(int type, const QUrl& name)
{
    QString path = PathOfUrl(name);
    // A name without a scheme is resolved against the page shown: on "/a/b.htm", "../img/x.png"
    // becomes "/img/x.png". Any scheme other than chm leaves the path empty and ends at the next
    // test.
    if (path.isEmpty() && name.scheme().isEmpty())
        path = ResolveLink(PathOfUrl(source()), name.toString());
    if (path.isEmpty() || !chm_)
        return {};  // nothing is read from outside the help file
    const auto data = chm_->Read(path);
    if (!data)
        return {};
    switch (type) {
    case QTextDocument::HtmlResource: return DecodeHtml(*data);
    case QTextDocument::StyleSheetResource: return QString::fromUtf8(*data);
    default: return *data;  // pictures are decoded by the document
    }
}

void HelpBrowser::ShowPage(const QString& path)
{
    // The type is given so that the browser need not work it out from the name. A changed source
    // emits sourceChanged, which brings the window's tree along.
    setSource(PageUrl(path), QTextDocument::HtmlResource);
}

void HelpBrowser::Follow(const QUrl& link)
{
    // An empty result means the link leaves the file. A bare "#part" resolves to the page shown.
    const QString path = ResolveLink(PathOfUrl(source()), link.toString());
    if (!path.isEmpty()) {
        ShowPage(path);
        return;
    }
    static const QStringList outside{QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("mailto"),
                                     QStringLiteral("ftp")};
    // Schemes not listed, such as "file", do nothing when clicked.
    if (outside.contains(link.scheme().toLower()))
        QDesktopServices::openUrl(link);
}

HelpWindow::HelpWindow(std::shared_ptr<const ChmFile> chm, const QString& startPage, QWidget* parent)
    : QMainWindow(parent), chm_(std::move(chm))
{
    // `chm` has been moved from, so only the member may be used from here on. It must not be null,
    // and the file should already be open, since title, home page and contents are read once,
    // here.
    setWindowTitle(chm_->Title());
    resize(960, 680);

    auto* splitter = new QSplitter(Qt::Horizontal, this);
    tree_ = new QTreeWidget(splitter);
    tree_->setHeaderHidden(true);
    tree_->setColumnCount(1);
    tree_->setObjectName(QStringLiteral("contents"));
    // The browser shares ownership, so the help file stays open as long as either of them needs
    // it.
    browser_ = new HelpBrowser(chm_, splitter);
    browser_->setObjectName(QStringLiteral("page"));
    splitter->addWidget(tree_);
    splitter->addWidget(browser_);
    splitter->setStretchFactor(0, 0);
    // Extra width goes to the page when the window grows; the tree keeps its own. The sizes below
    // add up to the window's 960.
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({300, 660});
    setCentralWidget(splitter);

    auto* tools = addToolBar(QStringLiteral("Navigation"));
    tools->setMovable(false);
    tools->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    QAction* back = tools->addAction(style()->standardIcon(QStyle::SP_ArrowBack), QStringLiteral("Back"), browser_,
                                     &QTextBrowser::backward);
    QAction* forward = tools->addAction(style()->standardIcon(QStyle::SP_ArrowForward), QStringLiteral("Forward"),
                                        browser_, &QTextBrowser::forward);
    const QString home = chm_->DefaultTopic();
    tools->addAction(style()->standardIcon(QStyle::SP_DirHomeIcon), QStringLiteral("Home"), this,
                     [this, home] { browser_->ShowPage(home); });
    back->setShortcut(QKeySequence::Back);
    forward->setShortcut(QKeySequence::Forward);
    // There is no history yet, and the browser's signals connected below switch the buttons from
    // then on.
    back->setEnabled(false);
    forward->setEnabled(false);
    connect(browser_, &QTextBrowser::backwardAvailable, back, &QAction::setEnabled);
    connect(browser_, &QTextBrowser::forwardAvailable, forward, &QAction::setEnabled);
    // Ctrl+W closes the viewer as it closes a window of the program, and so does Esc.
    auto* closing = new QAction(QStringLiteral("Close"), this);
    closing->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_W), QKeySequence(Qt::Key_Escape)});
    closing->setShortcutContext(Qt::WindowShortcut);
    connect(closing, &QAction::triggered, this, &QWidget::close);
    // A shortcut works only once its action belongs to a widget; added to the window, it works
    // whichever pane has the keyboard.
    addAction(closing);

    // The tree is filled before its signal is connected, and both connections are made before the
    // first page is shown, so that page is also selected in the tree.
    AddTopics(nullptr, chm_->Contents());
    tree_->expandAll();

    connect(tree_, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        if (!item)
            return;
        const QString path = item->data(0, kPathRole).toString();
        // A heading without a page leaves the current page in place.
        if (!path.isEmpty())
            browser_->ShowPage(path);
    });
    connect(browser_, &QTextBrowser::sourceChanged, this, &HelpWindow::SelectTopicOf);

    // "welcome.htm#x" becomes "/welcome.htm#x". A start page outside the help file resolves to
    // nothing, and no page is shown.
    const QString first = startPage.isEmpty() ? home : ResolveLink(QStringLiteral("/"), startPage);
    if (!first.isEmpty())
        browser_->ShowPage(first);
}

void HelpWindow::AddTopics(QTreeWidgetItem* parent, const QList<Topic>& topics)
{
    for (const Topic& topic : topics) {
        // The constructor appends the item to its parent, which then owns it; a null parent means
        // the top level.
        auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree_);
        item->setText(0, topic.name);
        item->setData(0, kPathRole, topic.local);
        item->setIcon(0, style()->standardIcon(topic.children.isEmpty() ? QStyle::SP_FileIcon : QStyle::SP_DirIcon));
        AddTopics(item, topic.children);
    }
}

void HelpWindow::SelectTopicOf(const QUrl& url)
{
    // Keeps the contents tree on the page shown, whatever led there.
    const QString page = PathOfUrl(url);
    QTreeWidgetItem* match = nullptr;
    for (QTreeWidgetItemIterator it(tree_); *it; ++it) {
        // The page has no fragment, so the entry's is cut off too: "/a.htm#x" matches "/a.htm".
        // Headings have an empty path and cannot match, as the path of a chm URL is at least "/".
        const QString local = (*it)->data(0, kPathRole).toString().section(QLatin1Char('#'), 0, 0);
        if (local.compare(page, Qt::CaseInsensitive) == 0) {
            // The first match from the top wins. Without one the selection stays as it was.
            match = *it;
            break;
        }
    }
    if (match && match != tree_->currentItem()) {
        // Without the block, selecting the item would fire currentItemChanged and show the entry's
        // own path: a link to "/a.htm#part" would end at "/a.htm".
        const QSignalBlocker block(tree_);
        tree_->setCurrentItem(match);
        tree_->scrollToItem(match);
    }
}

}  // namespace help
