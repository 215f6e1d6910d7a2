// The registry file: keys and values, read and written under a lock.
#include "com/com.h"
#include "store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSaveFile>

#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

// The file format: a section per key, "[HKEY_CLASSES_ROOT\CLSID\{...}]", then one line per value,
// `@="..."` for the default value and `"Name"="..."` for a named one. In quoted texts a backslash
// escapes the next character (\\ \" and \n \r \t for line breaks and tabs). Blank lines and lines
// starting with ";" are ignored.

namespace com::registry {

namespace detail {

namespace {

struct RootName {
    long root;
    const char* name;
};
constexpr RootName kRoots[] = {
    {HKEY_CLASSES_ROOT_, "HKEY_CLASSES_ROOT"},
    {HKEY_CURRENT_USER_, "HKEY_CURRENT_USER"},
    {HKEY_LOCAL_MACHINE_, "HKEY_LOCAL_MACHINE"},
    {HKEY_USERS_, "HKEY_USERS"},
    {HKEY_PERFORMANCE_DATA_, "HKEY_PERFORMANCE_DATA"},
    {HKEY_CURRENT_CONFIG_, "HKEY_CURRENT_CONFIG"},
    {HKEY_DYN_DATA_, "HKEY_DYN_DATA"},
};

QString RootNameOf(long root)
{
    for (const RootName& r : kRoots)
        if (r.root == root)
            return QString::fromLatin1(r.name);
    return {};
}

bool IsRootName(const QString& name)
{
    for (const RootName& r : kRoots)
        if (name.compare(QLatin1String(r.name), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Normalises a full path read from the file: empty parts dropped; empty when its root is unknown.
QString NormalisePath(const QString& path)
{
    QStringList parts = path.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
    for (QString& part : parts)
        part = part.trimmed();
    parts.removeAll(QString());
    if (parts.isEmpty() || !IsRootName(parts.front()))
        return {};
    parts.front() = parts.front().toUpper();
    return parts.join(QLatin1Char('\\'));
}

QString Quote(const QString& text)
{
    QString out;
    out.reserve(text.size() + 2);
    out += QLatin1Char('"');
    for (QChar c : text) {
        switch (c.unicode()) {
        case '\\': out += QLatin1String("\\\\"); break;
        case '"': out += QLatin1String("\\\""); break;
        case '\n': out += QLatin1String("\\n"); break;
        case '\r': out += QLatin1String("\\r"); break;
        case '\t': out += QLatin1String("\\t"); break;
        default: out += c;
        }
    }
    out += QLatin1Char('"');
    return out;
}

// Reads a quoted text starting at line[*pos] (the opening quote); false when it is not one.
bool Unquote(const QString& line, qsizetype* pos, QString* text)
{
    if (*pos >= line.size() || line.at(*pos) != QLatin1Char('"'))
        return false;
    text->clear();
    for (qsizetype i = *pos + 1; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (c == QLatin1Char('"')) {
            *pos = i + 1;
            return true;
        }
        if (c == QLatin1Char('\\') && i + 1 < line.size()) {
            const QChar e = line.at(++i);
            switch (e.unicode()) {
            case 'n': *text += QLatin1Char('\n'); break;
            case 'r': *text += QLatin1Char('\r'); break;
            case 't': *text += QLatin1Char('\t'); break;
            default: *text += e;
            }
        } else {
            *text += c;
        }
    }
    return false;
}

void SkipBlanks(const QString& line, qsizetype* pos)
{
    while (*pos < line.size() && line.at(*pos).isSpace())
        ++*pos;
}

// One value line: `@="data"` or `"name"="data"`.
bool ParseValue(const QString& line, Value* value)
{
    qsizetype pos = 0;
    if (line.startsWith(QLatin1Char('@'))) {
        value->name.clear();
        pos = 1;
    } else if (!Unquote(line, &pos, &value->name)) {
        return false;
    }
    SkipBlanks(line, &pos);
    if (pos >= line.size() || line.at(pos) != QLatin1Char('='))
        return false;
    ++pos;
    SkipBlanks(line, &pos);
    return Unquote(line, &pos, &value->data);
}

std::mutex& ProcessLock()
{
    static std::mutex lock;
    return lock;
}

// Makes the folders of `folder` that do not exist yet, each readable and writable by the owner only,
// whatever the umask. False when the folder is not there afterwards.
bool MakeOwnerOnlyFolders(const QString& folder)
{
    QFileInfo info(folder);
    if (info.isDir())
        return true;
    if (info.exists() || !MakeOwnerOnlyFolders(info.absolutePath()))
        return false;
    const QByteArray path = QFile::encodeName(info.absoluteFilePath());
    if (::mkdir(path.constData(), 0700) == 0)
        ::chmod(path.constData(), 0700);
    return QFileInfo(folder).isDir();
}

// The registry's own folder ".../kestrova", when it is the user's, is closed to the group and others (an
// earlier version left it 0755); what the user may do in it stays as the user set it. A folder named by
// KESTROVA_REGISTRY may be any folder, shared or the system's, and is left as it is.
void KeepFolderOwnerOnly(const QString& folder)
{
    if (!qEnvironmentVariable("KESTROVA_REGISTRY").isEmpty())
        return;
    const QByteArray path = QFile::encodeName(folder);
    struct stat st { };
    if (::stat(path.constData(), &st) == 0 && st.st_uid == ::geteuid() && (st.st_mode & 0077) != 0)
        ::chmod(path.constData(), st.st_mode & 07700);
}

}  // namespace

QString FullPath(long root, const QString& keyPath)
{
    const QString rootName = RootNameOf(root);
    if (rootName.isEmpty())
        return {};
    QStringList parts = keyPath.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
    parts.prepend(rootName);
    return parts.join(QLatin1Char('\\'));
}

Tree Tree::Parse(const QByteArray& bytes)
{
    Tree tree;
    Key* current = nullptr;
    const QStringList lines = QString::fromUtf8(bytes).split(QLatin1Char('\n'));
    for (const QString& raw : lines) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            current = nullptr;
            const qsizetype end = line.lastIndexOf(QLatin1Char(']'));
            if (end < 0)
                continue;
            const QString path = NormalisePath(line.mid(1, end - 1));
            if (path.isEmpty())
                continue;
            Key& key = tree.keys_[path.toLower()];
            if (key.path.isEmpty())
                key.path = path;
            current = &key;
            continue;
        }
        Value value;
        if (current && ParseValue(line, &value))
            SetValue(*current, value.name, value.data);
    }
    return tree;
}

QByteArray Tree::Serialize() const
{
    QString out = QStringLiteral("; Kestrova registry\n");
    for (const Key& key : keys_) {
        out += QLatin1Char('\n');
        out += QLatin1Char('[') + key.path + QLatin1String("]\n");
        for (const Value& value : key.values) {
            out += value.name.isEmpty() ? QStringLiteral("@") : Quote(value.name);
            out += QLatin1Char('=') + Quote(value.data) + QLatin1Char('\n');
        }
    }
    return out.toUtf8();
}

const Key* Tree::Find(long root, const QString& keyPath) const
{
    const QString full = FullPath(root, keyPath);
    if (full.isEmpty())
        return nullptr;
    auto it = keys_.constFind(full.toLower());
    return it == keys_.constEnd() ? nullptr : &it.value();
}

bool Tree::Exists(long root, const QString& keyPath) const
{
    const QString full = FullPath(root, keyPath).toLower();
    if (full.isEmpty())
        return false;
    if (!full.contains(QLatin1Char('\\')))
        return true;  // a root key always exists
    if (keys_.contains(full))
        return true;
    // Subkeys sort together, right after the key's own path and a separator.
    const QString below = full + QLatin1Char('\\');
    auto it = keys_.lowerBound(below);
    return it != keys_.constEnd() && it.key().startsWith(below);
}

Key* Tree::Make(long root, const QString& keyPath)
{
    const QString full = FullPath(root, keyPath);
    if (full.isEmpty())
        return nullptr;
    Key& key = keys_[full.toLower()];
    if (key.path.isEmpty()) {
        // Spell the new key's parents as the registry already spells them.
        QStringList parts = full.split(QLatin1Char('\\'));
        for (qsizetype n = parts.size() - 1; n > 1; --n) {
            const QString prefix = parts.mid(0, n).join(QLatin1Char('\\'));
            auto parent = keys_.constFind(prefix.toLower());
            if (parent != keys_.constEnd()) {
                key.path = parent->path + QLatin1Char('\\') + parts.mid(n).join(QLatin1Char('\\'));
                break;
            }
        }
        if (key.path.isEmpty())
            key.path = full;
    }
    return &key;
}

bool Tree::Remove(long root, const QString& keyPath)
{
    const QString full = FullPath(root, keyPath).toLower();
    if (full.isEmpty() || !full.contains(QLatin1Char('\\')))
        return false;  // root keys cannot be removed
    bool existed = keys_.remove(full) > 0;
    const QString below = full + QLatin1Char('\\');
    auto it = keys_.lowerBound(below);
    while (it != keys_.end() && it.key().startsWith(below)) {
        it = keys_.erase(it);
        existed = true;
    }
    return existed;
}

const Value* Tree::FindValue(const Key& key, const QString& name)
{
    for (const Value& value : key.values)
        if (value.name.compare(name, Qt::CaseInsensitive) == 0)
            return &value;
    return nullptr;
}

void Tree::SetValue(Key& key, const QString& name, const QString& data)
{
    for (Value& value : key.values) {
        if (value.name.compare(name, Qt::CaseInsensitive) == 0) {
            value.data = data;
            return;
        }
    }
    key.values.append(Value{name, data});
}

bool Load(Tree* tree)
{
    QFile file(FilePath());
    if (!file.exists()) {
        // A new registry knows the desktop's opener for web pages.
        *tree = Tree();
        Key* opener = tree->Make(HKEY_CLASSES_ROOT_, QStringLiteral("htmlfile\\shell\\open\\command"));
        Tree::SetValue(*opener, QString(), QStringLiteral("xdg-open"));
        return true;
    }
    if (!file.open(QIODevice::ReadOnly))
        return false;
    *tree = Tree::Parse(file.readAll());
    return file.error() == QFileDevice::NoError;
}

bool Update(const std::function<bool(Tree&)>& change)
{
    // QLockFile keeps other processes out; threads of this process queue on the mutex.
    std::lock_guard<std::mutex> guard(ProcessLock());
    const QString path = FilePath();
    if (!MakeOwnerOnlyFolders(QFileInfo(path).absolutePath()))
        return false;
    KeepFolderOwnerOnly(QFileInfo(path).absolutePath());
    QLockFile lock(path + QStringLiteral(".lock"));
    lock.setStaleLockTime(30000);
    if (!lock.tryLock(20000))
        return false;
    Tree tree;
    if (!Load(&tree))
        return false;
    if (!change(tree))
        return true;
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly) || ::fchmod(out.handle(), 0600) != 0)
        return false;
    const QByteArray bytes = tree.Serialize();
    if (out.write(bytes) != bytes.size())
        return false;
    return out.commit();
}

}  // namespace detail

QString FilePath()
{
    const QString env = qEnvironmentVariable("KESTROVA_REGISTRY");
    if (!env.isEmpty())
        return QFileInfo(env).absoluteFilePath();
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (config.isEmpty() || QDir::isRelativePath(config))
        config = QDir::homePath() + QStringLiteral("/.config");
    return config + QStringLiteral("/kestrova/registry.ini");
}

bool ReadString(long root, const QString& keyPath, const QString& valueName, QString* value)
{
    detail::Tree tree;
    if (!detail::Load(&tree))
        return false;
    const detail::Key* key = tree.Find(root, keyPath);
    const detail::Value* found = key ? detail::Tree::FindValue(*key, valueName) : nullptr;
    if (!found)
        return false;
    if (value)
        *value = found->data;
    return true;
}

bool WriteString(long root, const QString& keyPath, const QString& valueName, const QString& value)
{
    if (detail::FullPath(root, keyPath).isEmpty())
        return false;
    return detail::Update([&](detail::Tree& tree) {
        detail::Tree::SetValue(*tree.Make(root, keyPath), valueName, value);
        return true;
    });
}

bool DeleteKey(long root, const QString& keyPath)
{
    bool existed = false;
    const bool written = detail::Update([&](detail::Tree& tree) {
        existed = tree.Remove(root, keyPath);
        return existed;
    });
    return written && existed;
}

bool KeyExists(long root, const QString& keyPath)
{
    detail::Tree tree;
    return detail::Load(&tree) && tree.Exists(root, keyPath);
}

namespace {
bool Allowed(const QString& path, int what)
{
    return ::faccessat(AT_FDCWD, QFile::encodeName(path).constData(), what, AT_EACCESS) == 0;
}

QString ModeOf(const QString& path)
{
    struct stat st { };
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return QStringLiteral("unknown");
    return QStringLiteral("%1").arg(st.st_mode & 07777, 4, 8, QLatin1Char('0'));
}
}  // namespace

QString Problem()
{
    const QString file = FilePath();
    const QString folder = QFileInfo(file).absolutePath();
    if (!QFileInfo(folder).exists()) {
        // Made at the first write, in the nearest folder that exists.
        QString parent = QFileInfo(folder).absolutePath();
        while (!QFileInfo(parent).exists() && parent != QFileInfo(parent).absolutePath())
            parent = QFileInfo(parent).absolutePath();
        if (QFileInfo(parent).isDir() && Allowed(parent, W_OK | X_OK))
            return {};
        return QStringLiteral("the registry's folder \"%1\" does not exist and cannot be made in \"%2\" by this user "
                              "(its mode is %3)")
            .arg(folder, parent, ModeOf(parent));
    }
    if (!QFileInfo(folder).isDir())
        return QStringLiteral("the registry's folder \"%1\" is not a folder").arg(folder);
    if (!Allowed(folder, X_OK))
        return QStringLiteral("the registry's folder \"%1\" cannot be entered by this user (its mode is %2)")
            .arg(folder, ModeOf(folder));
    if (QFileInfo::exists(file)) {
        if (!Allowed(file, R_OK))
            return QStringLiteral("the registry file \"%1\" cannot be read by this user (its mode is %2)")
                .arg(file, ModeOf(file));
        if (!Allowed(file, W_OK))
            return QStringLiteral("the registry file \"%1\" is read-only for this user (its mode is %2)")
                .arg(file, ModeOf(file));
    }
    if (!Allowed(folder, W_OK))
        return QStringLiteral("the registry's folder \"%1\" cannot be written by this user (its mode is %2)")
            .arg(folder, ModeOf(folder));
    return {};
}

}  // namespace com::registry
