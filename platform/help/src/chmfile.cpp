// Reading a compiled help file: its contents, index and pages.
#include "help/chmfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTextDocumentFragment>

#include <chm_lib.h>

#include <functional>

namespace help {

namespace {

// Removes "." and ".." from an absolute path inside the help file.
QString CleanPath(const QString& path)
{
    // Keeps a stack of folder names: "/a/./b/../c.htm" pushes a and b, drops b at "..", and gives
    // "/a/c.htm". A ".." with nothing left to drop is ignored, so "/../x.htm" gives "/x.htm" and
    // no path climbs above the root. The result starts with "/" even when the input does not.
    QStringList out;
    const QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString& part : parts) {
        if (part == QLatin1String("."))
            continue;
        if (part == QLatin1String("..")) {
            if (!out.isEmpty())
                out.removeLast();
            continue;
        }
        out.append(part);
    }
    QString result = QLatin1Char('/') + out.join(QLatin1Char('/'));
    // The split loses a closing slash, which marks a folder, so it is put back. The size test
    // keeps the root "/" from becoming "//".
    if (path.endsWith(QLatin1Char('/')) && result.size() > 1)
        result += QLatin1Char('/');
    return result;
}

// Splits "page#fragment" into its two parts.
std::pair<QString, QString> SplitFragment(const QString& link)
{
    // Only the first "#" splits: "x.htm#a#b" gives "x.htm" and "a#b".
    const qsizetype hash = link.indexOf(QLatin1Char('#'));
    if (hash < 0)
        return {link, {}};
    return {link.left(hash), link.mid(hash + 1)};
}

// Turns entities into characters by letting Qt's HTML reader do the work. Everything is escaped
// first and then "&amp;" is turned back into "&", so entities in the text are decoded while a bare
// "<" stays text: "A &amp; B <x>" becomes "A & B <x>".
QString DecodeEntities(const QString& text)
{
    // Besides saving the work of building a document, this leaves the white space of plain text as
    // it stands.
    if (!text.contains(QLatin1Char('&')))
        return text;
    return QTextDocumentFragment::fromHtml(text.toHtmlEscaped().replace(QLatin1String("&amp;"), QLatin1String("&")))
        .toPlainText();
}

// The attributes of a tag, names in lower case.
QHash<QString, QString> Attributes(const QString& text)
{
    static const QRegularExpression attr(
        QStringLiteral("([A-Za-z_:][-A-Za-z0-9_:.]*)\\s*=\\s*(?:\"([^\"]*)\"|'([^']*)'|([^\\s\"'>]+))"));
    QHash<QString, QString> result;
    auto it = attr.globalMatch(text);
    while (it.hasNext()) {
        const auto m = it.next();
        QString value = m.captured(2);
        // The start position tells a group that took no part (-1) from one that matched nothing,
        // so value="" yields an empty value and is not looked for in the other two groups.
        if (m.capturedStart(2) < 0)
            value = m.capturedStart(3) >= 0 ? m.captured(3) : m.captured(4);
        // When an attribute is repeated, the last one wins.
        result.insert(m.captured(1).toLower(), DecodeEntities(value));
    }
    return result;
}

}  // namespace

QList<Topic> ParseSitemap(const QString& html)
{
    static const QRegularExpression tag(QStringLiteral("<\\s*(/?)\\s*([A-Za-z]+)([^>]*)>"));
    // The pointers in `lists` point into elements of other lists, which an append may move. They
    // stay valid because entries are appended only to the innermost list; an outer list grows
    // again only after the lists below it have been popped.
    QList<Topic> root;
    // The lists being filled, innermost last. A <UL> opens the children of the entry written last.
    QList<QList<Topic>*> lists{&root};
    QList<bool> opened;  // for every <UL>: whether it opened a new level (false when there was no entry to nest under)
    bool inEntry = false;
    Topic entry;

    auto it = tag.globalMatch(html);
    while (it.hasNext()) {
        const auto m = it.next();
        const bool closing = !m.captured(1).isEmpty();
        const QString name = m.captured(2).toLower();
        if (name == QLatin1String("ul")) {
            if (!closing) {
                QList<Topic>* current = lists.last();
                // The outermost <UL> finds `root` still empty and opens no level, so its entries
                // land in `root`. A <UL> after entry A then makes A's children the innermost list,
                // until its </UL> pops it.
                if (!current->isEmpty()) {
                    lists.append(&current->last().children);
                    opened.append(true);
                } else {
                    opened.append(false);
                }
            } else if (!opened.isEmpty()) {
                // Each </UL> undoes just what its own <UL> did; one without a partner is passed
                // over by the test above.
                if (opened.takeLast() && lists.size() > 1)
                    lists.removeLast();
            }
        } else if (name == QLatin1String("object")) {
            if (!closing) {
                const auto attrs = Attributes(m.captured(3));
                // An object of another type turns `inEntry` off, so its params are ignored and its
                // end tag adds nothing.
                inEntry =
                    attrs.value(QStringLiteral("type")).compare(QLatin1String("text/sitemap"), Qt::CaseInsensitive) ==
                    0;
                entry = Topic();
            } else if (inEntry) {
                inEntry = false;
                // The entry is added at </OBJECT>, so a <UL> that follows finds it as the last one
                // and nests under it.
                lists.last()->append(entry);
            }
        } else if (name == QLatin1String("param") && inEntry) {
            const auto attrs = Attributes(m.captured(3));
            const QString param = attrs.value(QStringLiteral("name")).toLower();
            const QString value = attrs.value(QStringLiteral("value"));
            // The first non-empty value counts for both fields; later params of the same name do
            // not replace it. A "Local" that leads out of the help file resolves to an empty path,
            // which leaves the entry a heading.
            if (param == QLatin1String("name") && entry.name.isEmpty())
                entry.name = value;
            else if (param == QLatin1String("local") && entry.local.isEmpty() && !value.isEmpty())
                entry.local = ResolveLink(QStringLiteral("/"), value);
        }
    }
    return root;
}

QString ResolveLink(const QString& fromPage, const QString& link)
{
    QString target = link.trimmed();
    target.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // This has to come before the scheme test, which would take "ms-its:" for a foreign scheme and
    // refuse the link.
    const qsizetype inner = target.indexOf(QLatin1String("::"));
    if (inner >= 0) {
        // ms-its:file.chm::/page.htm and mk:@MSITStore:file.chm::/page.htm name a page of a help file.
        target = target.mid(inner + 2);
        if (!target.startsWith(QLatin1Char('/')))
            target.prepend(QLatin1Char('/'));
    } else {
        // A drive letter matches as well, so "c:\x.htm" counts as outside the help file.
        static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*:"));
        const auto m = scheme.match(target);
        if (m.hasMatch()) {
            if (m.captured(0).compare(QLatin1String("chm:"), Qt::CaseInsensitive) != 0)
                return {};  // a web page, mail address or file outside the help file
            target = target.mid(m.capturedLength());
        }
    }
    // The fragment and the query are taken off separately, so that "x.htm?y=1#p" gives "/x.htm#p".
    auto [page, fragment] = SplitFragment(target);
    page = QUrl::fromPercentEncoding(page.toUtf8());
    const qsizetype query = page.indexOf(QLatin1Char('?'));
    if (query >= 0)
        page.truncate(query);
    QString path;
    if (page.isEmpty()) {
        path = SplitFragment(fromPage).first;  // "#part" stays on the page
    } else if (page.startsWith(QLatin1Char('/'))) {
        path = page;
    } else {
        QString base = SplitFragment(fromPage).first;
        // Keeps the folder part with its slash: from "/a/b.htm" the link "c.htm" gives "/a/" and
        // then "/a/c.htm". Without any slash, lastIndexOf gives -1, the base is empty and
        // CleanPath adds the root.
        base = base.left(base.lastIndexOf(QLatin1Char('/')) + 1);
        path = base + page;
    }
    // A link inside the file never comes back empty, since even an empty path becomes "/". Callers
    // rely on this to read an empty result as "outside the help file".
    path = CleanPath(path.isEmpty() ? QStringLiteral("/") : path);
    if (!fragment.isEmpty())
        path += QLatin1Char('#') + fragment;
    return path;
}

QUrl PageUrl(const QString& path)
{
    const auto [page, fragment] = SplitFragment(path);
    QUrl url;
    url.setScheme(QStringLiteral("chm"));
    // setPath takes the path as decoded text, so the fragment has to be set on its own; a "#" left
    // in the path would become part of the page name.
    url.setPath(page.startsWith(QLatin1Char('/')) ? page : QLatin1Char('/') + page);
    if (!fragment.isEmpty())
        url.setFragment(fragment);
    return url;
}

QString PathOfUrl(const QUrl& url)
{
    if (url.scheme() != QLatin1String("chm"))
        return {};
    // QUrl keeps the fragment apart from the path, so "chm:/a/../x.htm#p" gives "/x.htm".
    return CleanPath(url.path());
}

QString DecodeHtml(const QByteArray& bytes)
{
    QStringDecoder decoder = QStringDecoder::decoderForHtml(bytes);
    // The decoder is invalid when the page declares a charset Qt cannot decode; the page is then
    // read as UTF-8.
    if (!decoder.isValid())
        decoder = QStringDecoder(QStringDecoder::Utf8);
    return decoder.decode(bytes);
}

ChmFile::ChmFile() = default;

ChmFile::~ChmFile()
{
    Close();
}

void ChmFile::Close()
{
    // Clearing the pointer after the close makes a second call harmless, such as the destructor's
    // after an explicit Close(). The path and the error text are kept.
    if (file_)
        chm_close(file_);
    file_ = nullptr;
    title_.clear();
    defaultTopic_.clear();
    contentsFile_.clear();
}

bool ChmFile::Open(const QString& path)
{
    // The earlier file goes first, so a failed Open leaves the object closed rather than still
    // showing the old file.
    Close();
    path_ = path;
    error_.clear();
    const QFileInfo info(path);
    if (!info.exists() || info.isDir()) {
        error_ = QStringLiteral("The help file \"%1\" was not found.").arg(QDir::toNativeSeparators(path));
        return false;
    }
    if (!info.isReadable()) {
        error_ = QStringLiteral("The help file \"%1\" cannot be read.").arg(QDir::toNativeSeparators(path));
        return false;
    }
    file_ = chm_open(QFile::encodeName(info.absoluteFilePath()).constData());
    if (!file_) {
        error_ =
            QStringLiteral("\"%1\" is not a compiled help file, or it is damaged.").arg(QDir::toNativeSeparators(path));
        return false;
    }
    // Needs `file_` set, because it reads through Read, Files and Contains.
    ReadSystem();
    return true;
}

void ChmFile::ReadSystem()
{
    // #SYSTEM: a version number, then records of a 16-bit code, a 16-bit length and that many bytes.
    // Code 0 names the contents file, 2 the default topic, 3 the title.
    const auto system = Read(QStringLiteral("/#SYSTEM"));
    // The first 4 bytes are the version number, so the records start at offset 4.
    if (system && system->size() >= 4) {
        const auto* b = reinterpret_cast<const unsigned char*>(system->constData());
        const qsizetype n = system->size();
        qsizetype p = 4;
        while (p + 4 <= n) {
            // Both numbers have their low byte first: the bytes 03 00 05 00 mean code 3 and length
            // 5.
            const int code = b[p] | (b[p + 1] << 8);
            const int length = b[p + 2] | (b[p + 3] << 8);
            p += 4;
            // A record that claims more bytes than are left ends the reading; what earlier records
            // gave is kept.
            if (p + length > n)
                break;
            QByteArray value(system->constData() + p, length);
            const qsizetype nul = value.indexOf('\0');
            if (nul >= 0)
                value.truncate(nul);
            const QString text = QString::fromLatin1(value).trimmed();
            // The test for empty text is needed because ResolveLink would turn it into "/", which
            // would pass for a name.
            if (code == 0)
                contentsFile_ = text.isEmpty() ? QString() : ResolveLink(QStringLiteral("/"), text);
            else if (code == 2)
                defaultTopic_ = text.isEmpty() ? QString() : ResolveLink(QStringLiteral("/"), text);
            else if (code == 3)
                title_ = text;
            p += length;
        }
    }
    const QStringList files = Files();
    // A contents file that is named but not stored is treated like a missing name: the first .hhc
    // file found takes its place.
    if (contentsFile_.isEmpty() || !Contains(contentsFile_)) {
        contentsFile_.clear();
        for (const QString& f : files)
            if (f.endsWith(QLatin1String(".hhc"), Qt::CaseInsensitive)) {
                contentsFile_ = f;
                break;
            }
    }
    // This must follow the choice of the contents file, since Contents() below reads it.
    if (defaultTopic_.isEmpty() || !Contains(defaultTopic_)) {
        defaultTopic_.clear();
        // Walks the tree depth first, parents before children, and takes the first entry whose
        // page is stored in the file. It is a std::function so that it can call itself.
        std::function<void(const QList<Topic>&)> first = [&](const QList<Topic>& topics) {
            for (const Topic& t : topics) {
                if (!defaultTopic_.isEmpty())
                    return;
                if (!t.local.isEmpty() && Contains(t.local))
                    defaultTopic_ = t.local;
                first(t.children);
            }
        };
        first(Contents());
        // The last resort is the first HTML file in the order of the listing. Without one the
        // default topic stays empty.
        for (const QString& f : files)
            if (defaultTopic_.isEmpty() && (f.endsWith(QLatin1String(".htm"), Qt::CaseInsensitive) ||
                                            f.endsWith(QLatin1String(".html"), Qt::CaseInsensitive)))
                defaultTopic_ = f;
    }
}

QString ChmFile::Title() const
{
    if (!title_.isEmpty())
        return title_;
    if (!defaultTopic_.isEmpty()) {
        if (const auto page = Read(defaultTopic_)) {
            // The inverted greediness makes ".*" stop at the first </title>, and the dot also
            // matches line breaks, so a title over several lines is found.
            static const QRegularExpression title(QStringLiteral("<title[^>]*>(.*)</title>"),
                                                  QRegularExpression::CaseInsensitiveOption |
                                                      QRegularExpression::DotMatchesEverythingOption |
                                                      QRegularExpression::InvertedGreedinessOption);
            const auto m = title.match(DecodeHtml(*page));
            if (m.hasMatch() && !m.captured(1).trimmed().isEmpty())
                return DecodeEntities(m.captured(1).simplified());
        }
    }
    // Only the last suffix goes: "a.b.chm" gives "a.b".
    return QFileInfo(path_).completeBaseName();
}

QString ChmFile::DefaultTopic() const
{
    return defaultTopic_;
}

QString ChmFile::ContentsFile() const
{
    return contentsFile_;
}

QList<Topic> ChmFile::Contents() const
{
    if (contentsFile_.isEmpty())
        return {};
    const auto data = Read(contentsFile_);
    return data ? ParseSitemap(DecodeHtml(*data)) : QList<Topic>{};
}

namespace {
int CollectFile(chmFile*, chmUnitInfo* ui, void* context)
{
    const QString path = QString::fromUtf8(ui->path);
    // Folders end in "/"; the compiler's own files begin with "/#" or "/$" or live under "::".
    if (!path.endsWith(QLatin1Char('/')) && path.startsWith(QLatin1Char('/')) &&
        !path.startsWith(QLatin1String("/#")) && !path.startsWith(QLatin1String("/$")))
        static_cast<QStringList*>(context)->append(path);
    return CHM_ENUMERATOR_CONTINUE;
}
}  // namespace

QStringList ChmFile::Files() const
{
    QStringList files;
    // `context` in CollectFile is this list. Without an open file the list is empty.
    if (file_)
        chm_enumerate(file_, CHM_ENUMERATE_NORMAL | CHM_ENUMERATE_FILES, CollectFile, &files);
    return files;
}

bool ChmFile::Resolve(const QString& path, chmUnitInfo* ui) const
{
    // Read and Contains both look names up here, so they accept the same spellings:
    // "images\logo.png#x" is looked up as "/images/logo.png".
    if (!file_)
        return false;
    QString inner = path;
    inner.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (!inner.startsWith(QLatin1Char('/')))
        inner.prepend(QLatin1Char('/'));
    // The compiler's own files ("/#SYSTEM", "/$WWKeywordLinks/...") are named as they stand; a page may
    // carry a fragment.
    if (!inner.startsWith(QLatin1String("/#")) && !inner.startsWith(QLatin1String("/$")))
        inner = CleanPath(SplitFragment(inner).first);
    const QByteArray name = inner.toUtf8();
    // The limit is compared with the UTF-8 bytes, which can be more than the characters.
    if (name.size() >= CHM_MAX_PATHLEN)
        return false;
    return chm_resolve_object(file_, name.constData(), ui) == CHM_RESOLVE_SUCCESS;
}

std::optional<QByteArray> ChmFile::Read(const QString& path) const
{
    chmUnitInfo ui{};
    // The length comes from the help file itself, so it is limited to 256 MiB before that much
    // memory is asked for.
    if (!Resolve(path, &ui) || ui.length > static_cast<LONGUINT64>(256) * 1024 * 1024)
        return std::nullopt;
    QByteArray data(static_cast<qsizetype>(ui.length), Qt::Uninitialized);
    // An empty file gives an empty array, not "nothing", which is kept for missing, oversized or
    // unreadable ones.
    if (ui.length > 0) {
        const LONGINT64 got = chm_retrieve_object(file_, &ui, reinterpret_cast<unsigned char*>(data.data()), 0,
                                                  static_cast<LONGINT64>(ui.length));
        if (got < 0)
            return std::nullopt;
        // The buffer was not initialized, so after a short read the part that was not filled is
        // cut off.
        data.truncate(static_cast<qsizetype>(got));
    }
    return data;
}

bool ChmFile::Contains(const QString& path) const
{
    chmUnitInfo ui{};
    return Resolve(path, &ui);
}

}  // namespace help
