// The registry file: values, names without regard to case, keys and subkeys, the file's place, the
// opener a new registry starts with, and several processes writing at once.
#include "com/com.h"
#include "tempregistry.h"
#include "testsupport/folders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <gtest/gtest.h>

#include <memory>
#include <sys/stat.h>
#include <vector>

using namespace com;
using registry::DeleteKey;
using registry::KeyExists;
using registry::ReadString;
using registry::WriteString;

namespace {

QString Read(long root, const QString& key, const QString& name)
{
    QString value = QStringLiteral("<untouched>");
    return ReadString(root, key, name, &value) ? value : QStringLiteral("<missing>");
}

const QString kOpenerKey = QStringLiteral("htmlfile\\shell\\open\\command");

}  // namespace

TEST(Registry, NamesMatchWithoutRegardToCase)
{
    TempRegistry reg;
    ASSERT_TRUE(WriteString(HKEY_CURRENT_USER_, "Software\\Kestrova\\Settings", "", "default"));
    ASSERT_TRUE(WriteString(HKEY_CURRENT_USER_, "Software\\Kestrova\\Settings", "Folder", "/data"));
    EXPECT_EQ(Read(HKEY_CURRENT_USER_, "SOFTWARE\\kestrova\\settings", ""), "default");
    EXPECT_EQ(Read(HKEY_CURRENT_USER_, "software\\KESTROVA\\Settings", "fOLDER"), "/data");

    // Writing under another spelling changes the one value; the key keeps its first spelling.
    ASSERT_TRUE(WriteString(HKEY_CURRENT_USER_, "software\\kestrova\\SETTINGS", "FOLDER", "/other"));
    EXPECT_EQ(Read(HKEY_CURRENT_USER_, "Software\\Kestrova\\Settings", "Folder"), "/other");
    QFile file(reg.path());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    EXPECT_EQ(text.count(QStringLiteral("Folder"), Qt::CaseInsensitive), 1) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("[HKEY_CURRENT_USER\\Software\\Kestrova\\Settings]")))
        << text.toStdString();

    // Each root key has keys of its own.
    EXPECT_EQ(Read(HKEY_LOCAL_MACHINE_, "Software\\Kestrova\\Settings", "Folder"), "<missing>");
}

TEST(Registry, MissingKeysAndValuesReadAsMissing)
{
    TempRegistry reg;
    ASSERT_TRUE(WriteString(HKEY_CURRENT_USER_, "Software\\A\\B", "Named", "x"));
    struct Case {
        long root;
        const char* key;
        const char* name;
    } cases[] = {
        {HKEY_CURRENT_USER_, "Software\\A\\C", "Named"},  // no such key
        {HKEY_CURRENT_USER_, "Software\\A\\B", "Other"},  // no such value
        {HKEY_CURRENT_USER_, "Software\\A\\B", ""},       // the default value was never set
        {HKEY_CURRENT_USER_, "Software\\A", "Named"},     // a parent holds no values of its own
        {0, "Software\\A\\B", "Named"},                   // no root key
        {12345, "Software\\A\\B", "Named"},               // not a root key
    };
    for (const Case& c : cases) {
        QString value = QStringLiteral("kept");
        EXPECT_FALSE(ReadString(c.root, c.key, c.name, &value)) << c.key << " / " << c.name;
        EXPECT_EQ(value, "kept");
    }
    EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER_, "software\\a"));  // a parent exists through its subkey
    EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER_, "Software\\A\\B"));
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER_, "Software\\A\\B\\C"));
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER_, "Software\\A\\B!"));
    EXPECT_FALSE(WriteString(0, "Software\\A", "x", "y"));
}

TEST(Registry, ValuesKeepEveryCharacter)
{
    TempRegistry reg;
    const QStringList values = {
        QString(),
        QStringLiteral("xdg-open \"%1\""),
        QStringLiteral("C:\\Program Files\\x\\"),
        QStringLiteral("  leading and trailing blanks  "),
        QStringLiteral("a=b; [not a key]"),
        QStringLiteral("line one\r\nline two\ttab"),
        QStringLiteral("@"),
        QStringLiteral("Zoë, Łódź, 東京"),
    };
    for (int i = 0; i < values.size(); ++i)
        ASSERT_TRUE(
            WriteString(HKEY_CURRENT_USER_, "Software\\Values", QStringLiteral("v%1 \"quoted\"").arg(i), values[i]));
    ASSERT_TRUE(WriteString(HKEY_CURRENT_USER_, "Software\\Values", "@", "named at"));
    ASSERT_TRUE(WriteString(HKEY_CURRENT_USER_, "Software\\Values", "", "the default"));
    for (int i = 0; i < values.size(); ++i)
        EXPECT_EQ(Read(HKEY_CURRENT_USER_, "Software\\Values", QStringLiteral("v%1 \"quoted\"").arg(i)), values[i])
            << i;
    EXPECT_EQ(Read(HKEY_CURRENT_USER_, "Software\\Values", "@"), "named at");
    EXPECT_EQ(Read(HKEY_CURRENT_USER_, "Software\\Values", ""), "the default");
}

TEST(Registry, DeleteKeyRemovesItsSubkeysOnly)
{
    TempRegistry reg;
    ASSERT_TRUE(WriteString(HKEY_CLASSES_ROOT_, "CLSID\\{A}", "", "a"));
    ASSERT_TRUE(WriteString(HKEY_CLASSES_ROOT_, "CLSID\\{A}\\InprocServer32", "", "/lib/a.so"));
    ASSERT_TRUE(WriteString(HKEY_CLASSES_ROOT_, "CLSID\\{A}!", "", "sorts between the key and its subkeys"));
    ASSERT_TRUE(WriteString(HKEY_CLASSES_ROOT_, "CLSID\\{A}x", "", "same beginning"));

    EXPECT_TRUE(DeleteKey(HKEY_CLASSES_ROOT_, "clsid\\{a}"));
    EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT_, "CLSID\\{A}"));
    EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT_, "CLSID\\{A}\\InprocServer32"));
    EXPECT_EQ(Read(HKEY_CLASSES_ROOT_, "CLSID\\{A}!", ""), "sorts between the key and its subkeys");
    EXPECT_EQ(Read(HKEY_CLASSES_ROOT_, "CLSID\\{A}x", ""), "same beginning");
    EXPECT_FALSE(DeleteKey(HKEY_CLASSES_ROOT_, "CLSID\\{A}"));  // gone already
    EXPECT_FALSE(DeleteKey(HKEY_CLASSES_ROOT_, ""));            // a root key stays
}

TEST(Registry, ANewRegistryKnowsTheDesktopOpener)
{
    TempRegistry reg;
    ASSERT_FALSE(QFile::exists(reg.path()));
    EXPECT_EQ(Read(HKEY_CLASSES_ROOT_, kOpenerKey, ""), "xdg-open");

    // The first write makes the file, folder and opener included.
    ASSERT_TRUE(WriteString(HKEY_CURRENT_USER_, "Software\\First", "", "1"));
    ASSERT_TRUE(QFile::exists(reg.path()));
    EXPECT_EQ(Read(HKEY_CLASSES_ROOT_, "HTMLFILE\\Shell\\Open\\Command", ""), "xdg-open");

    // Only a new registry gets it: once removed (or changed) it stays as the user left it.
    ASSERT_TRUE(DeleteKey(HKEY_CLASSES_ROOT_, "htmlfile"));
    ASSERT_TRUE(WriteString(HKEY_CURRENT_USER_, "Software\\Second", "", "2"));
    EXPECT_EQ(Read(HKEY_CLASSES_ROOT_, kOpenerKey, ""), "<missing>");
    EXPECT_EQ(Read(HKEY_CURRENT_USER_, "Software\\First", ""), "1");
}

TEST(Registry, FileLocationFollowsTheSettings)
{
    const QByteArray oldRegistry = qgetenv("KESTROVA_REGISTRY");
    const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
    const QByteArray oldHome = qgetenv("HOME");
    struct Case {
        const char* registry;
        const char* config;
        const char* expected;
    } cases[] = {
        {"/tmp/r/my.ini", "/cfg", "/tmp/r/my.ini"},
        {"", "/cfg", "/cfg/kestrova/registry.ini"},
        {"", "", "/home/someone/.config/kestrova/registry.ini"},
        {"", "relative/cfg", "/home/someone/.config/kestrova/registry.ini"},
    };
    qputenv("HOME", "/home/someone");
    for (const Case& c : cases) {
        qputenv("KESTROVA_REGISTRY", c.registry);
        qputenv("XDG_CONFIG_HOME", c.config);
        EXPECT_EQ(registry::FilePath(), QString::fromLatin1(c.expected)) << c.registry << " / " << c.config;
    }
    auto restore = [](const char* name, const QByteArray& value) {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    };
    restore("KESTROVA_REGISTRY", oldRegistry);
    restore("XDG_CONFIG_HOME", oldConfig);
    restore("HOME", oldHome);
}

// The file is the owner's alone, whatever the umask and whatever mode an earlier file had; the folders
// made for it are 0700.
TEST(Registry, TheFileAndTheFoldersMadeForItAreTheOwnersAlone)
{
    TempRegistry reg;
    const QString file = reg.folder() + "/made/for/it/registry.ini";
    qputenv("KESTROVA_REGISTRY", file.toLocal8Bit());
    const mode_t umaskBefore = ::umask(0);
    auto mode = [](const QString& path) {
        struct stat st { };
        return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
    };
    const unsigned ownerOnly = 0600, ownerOnlyFolder = 0700;
    ASSERT_TRUE(WriteString(HKEY_CURRENT_USER_, "Software\\Modes", "", "1"));
    EXPECT_EQ(mode(file), ownerOnly);
    for (const QString& folder : {reg.folder() + "/made", reg.folder() + "/made/for", reg.folder() + "/made/for/it"})
        EXPECT_EQ(mode(folder), ownerOnlyFolder) << folder.toStdString();
    ASSERT_TRUE(QFile::setPermissions(file, QFileInfo(file).permissions() | QFile::ReadOther | QFile::WriteOther));
    ASSERT_TRUE(WriteString(HKEY_CURRENT_USER_, "Software\\Modes", "", "2"));
    EXPECT_EQ(mode(file), ownerOnly);
    EXPECT_EQ(Read(HKEY_CURRENT_USER_, "Software\\Modes", ""), "2");

    // The registry's own folder in its usual place, left 0755 by an earlier version, is closed to others;
    // a folder named by KESTROVA_REGISTRY may be shared and is left alone.
    const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
    qunsetenv("KESTROVA_REGISTRY");
    qputenv("XDG_CONFIG_HOME", reg.folder().toLocal8Bit());
    const QString own = reg.folder() + "/kestrova";
    ASSERT_TRUE(QDir().mkpath(own));
    ASSERT_EQ(::chmod(QFile::encodeName(own).constData(), 0755), 0);
    ASSERT_TRUE(WriteString(HKEY_CURRENT_USER_, "Software\\Modes", "", "3"));
    EXPECT_EQ(mode(own), ownerOnlyFolder);
    const QString shared = reg.folder() + "/shared";
    ASSERT_TRUE(QDir().mkpath(shared));
    ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), 0755), 0);
    qputenv("KESTROVA_REGISTRY", (shared + "/registry.ini").toLocal8Bit());
    ASSERT_TRUE(WriteString(HKEY_CURRENT_USER_, "Software\\Modes", "", "4"));
    EXPECT_EQ(mode(shared), 0755u);
    if (oldConfig.isNull())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", oldConfig);
    ::umask(umaskBefore);
}

TEST(Registry, WritersInSeveralProcessesKeepEachOthersValues)
{
    TempRegistry reg;
    constexpr int kWriters = 5;
    constexpr int kValues = 30;
    std::vector<std::unique_ptr<QProcess>> writers;
    for (int w = 0; w < kWriters; ++w) {
        auto process = std::make_unique<QProcess>();
        process->start(QStringLiteral(KCOM_REGWRITER), {QStringLiteral("w%1").arg(w), QString::number(kValues)});
        writers.push_back(std::move(process));
    }
    for (auto& process : writers) {
        ASSERT_TRUE(process->waitForFinished(testsupport::kPatienceMs));
        EXPECT_EQ(process->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process->exitCode(), 0);
    }
    for (int w = 0; w < kWriters; ++w)
        for (int i = 0; i < kValues; ++i)
            EXPECT_EQ(Read(HKEY_CURRENT_USER_, QStringLiteral("Software\\KcomTest\\w%1").arg(w),
                           QStringLiteral("v%1").arg(i)),
                      QString::number(i))
                << "writer " << w << " value " << i;
    // No temporary file is left beside the registry.
    const QStringList left = QDir(QFileInfo(reg.path()).absolutePath()).entryList(QDir::Files);
    EXPECT_EQ(left, QStringList{QStringLiteral("registry.ini")});
}
