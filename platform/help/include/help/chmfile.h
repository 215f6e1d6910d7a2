#pragma once
// Compiled HTML help files (.chm): opening one, reading the files inside it, its title, its default topic and
// its contents tree. The help viewer khelp shows such a file; it is the program the main window starts for its
// help command.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <optional>

struct chmFile;
struct chmUnitInfo;

namespace help {

// One entry of a contents tree (or an index): its name, the page it shows (a path inside the help file such
// as "/welcome.htm", possibly with "#fragment"; empty for a heading without a page) and the entries under it.
struct Topic {
    QString name;
    QString local;
    QList<Topic> children;
};

// Reads the sitemap of a contents (.hhc) or index (.hhk) file: <UL> lists of <LI> entries, each an
// <OBJECT type="text/sitemap"> with the <param>s "Name" and "Local". Pages are given as paths inside the file.
QList<Topic> ParseSitemap(const QString& html);

// The path inside the help file that `link` names when followed from the page `fromPage` (a path inside the
// file): relative links are resolved against that page, "ms-its:...::/x.htm" style links lead to "/x.htm",
// backslashes count as slashes, and "." and ".." are resolved. The fragment is kept ("/x.htm#part").
// Empty when the link leaves the file (http:, mailto:, ...).
QString ResolveLink(const QString& fromPage, const QString& link);

// The URLs under which the viewer shows the pages of the open file: "chm:/x.htm#part".
QUrl PageUrl(const QString& path);
// The path inside the file that a page URL names, without its fragment; empty for any other URL.
QString PathOfUrl(const QUrl& url);

class ChmFile {
public:
    ChmFile();
    ~ChmFile();
    ChmFile(const ChmFile&) = delete;
    ChmFile& operator=(const ChmFile&) = delete;

    // Opens the file at `path` (a file-system path). False, with ErrorString() telling why, when it does not
    // exist or is not a compiled help file.
    bool Open(const QString& path);
    void Close();
    bool IsOpen() const { return file_ != nullptr; }
    QString ErrorString() const { return error_; }
    QString FilePath() const { return path_; }

    // The project's title; without one the title of the default page; else the file's name without suffix.
    QString Title() const;
    // The page shown first ("/welcome.htm").
    QString DefaultTopic() const;
    // The contents file ("/Kestrova.hhc"), empty when the help file has none.
    QString ContentsFile() const;
    // The contents tree read from the contents file (empty without one).
    QList<Topic> Contents() const;

    // The files stored in the help file (paths such as "/images/logo.png"), without folders and the
    // compiler's own internal files.
    QStringList Files() const;
    // The bytes of the file at `path` inside the help file (with or without the leading "/", any case, with
    // or without a fragment); nothing when there is no such file.
    std::optional<QByteArray> Read(const QString& path) const;
    bool Contains(const QString& path) const;

private:
    void ReadSystem();
    bool Resolve(const QString& path, chmUnitInfo* ui) const;

    ::chmFile* file_ = nullptr;
    QString path_;
    QString error_;
    QString title_;
    QString defaultTopic_;
    QString contentsFile_;
};

// The text of an HTML page read from a help file, decoded by its own charset declaration (UTF-8 without one).
QString DecodeHtml(const QByteArray& bytes);

}  // namespace help
