#pragma once
// The window of the help viewer: the contents tree of a help file on the left, its pages on the right.
#include "help/chmfile.h"

#include <QMainWindow>
#include <QTextBrowser>
#include <memory>

class QTreeWidget;
class QTreeWidgetItem;

namespace help {

// A page view that takes pages, style sheets and pictures from the open help file. Links between pages
// stay inside the file; links to web pages open in the user's browser.
class HelpBrowser : public QTextBrowser {
    Q_OBJECT
public:
    explicit HelpBrowser(std::shared_ptr<const ChmFile> chm, QWidget* parent = nullptr);
    QVariant loadResource(int type, const QUrl& name) override;
    // Shows the page at `path` inside the help file ("/welcome.htm#part").
    void ShowPage(const QString& path);
    // Follows a link as a click on it does.
    void Follow(const QUrl& link);

private:
    std::shared_ptr<const ChmFile> chm_;
};

class HelpWindow : public QMainWindow {
    Q_OBJECT
public:
    // Shows `chm` with its title as the window title and its default topic (or `startPage`) opened.
    explicit HelpWindow(std::shared_ptr<const ChmFile> chm, const QString& startPage = {}, QWidget* parent = nullptr);

    QTreeWidget* contentsTree() const { return tree_; }
    HelpBrowser* browser() const { return browser_; }

private:
    void AddTopics(QTreeWidgetItem* parent, const QList<Topic>& topics);
    void SelectTopicOf(const QUrl& url);

    std::shared_ptr<const ChmFile> chm_;
    QTreeWidget* tree_ = nullptr;
    HelpBrowser* browser_ = nullptr;
};

}  // namespace help
