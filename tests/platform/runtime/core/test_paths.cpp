// Paths under the program folder, and the program's title and version.
#include "rt/app.h"
#include "rt/errors.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace rt;

namespace {
void Touch(const QString& path)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
}
}  // namespace

TEST(Paths, ResolveUnderTheProgramFolderWithoutRegardToCase)
{
    QTemporaryDir dir;
    QDir(dir.path()).mkpath("voravizu");
    QDir(dir.path()).mkpath("Help");
    Touch(dir.path() + "/voravizu/zaved.ryx");
    Touch(dir.path() + "/Help/Kestrova Help.chm");
    SetAppPath(dir.path());

    struct Case {
        const char* written;
        QString expected;
    };
    const Case cases[] = {
        {"\\voravizu\\zaved.ryx", dir.path() + "/voravizu/zaved.ryx"},
        {"\\VoraVizu\\ZAVED.ryx", dir.path() + "/voravizu/zaved.ryx"},
        {"\\help\\kestrova help.chm", dir.path() + "/Help/Kestrova Help.chm"},
        {"/HELP/Kestrova Help.CHM", dir.path() + "/Help/Kestrova Help.chm"},
        {"\\DBackup\\zaved.ryx", dir.path() + "/DBackup/zaved.ryx"},  // missing names keep their spelling
    };
    for (const Case& c : cases)
        EXPECT_EQ(ResolvePath(c.written), c.expected) << c.written;

    EXPECT_TRUE(FileExists("\\VORAVIZU\\Zaved.Ryx"));
    EXPECT_FALSE(FileExists("\\voravizu"));
    EXPECT_TRUE(DirExists("\\VoraVizu"));
    // A full path inside the file system stays as it is.
    EXPECT_EQ(ResolvePath(dir.path() + "/voravizu/zaved.ryx"), dir.path() + "/voravizu/zaved.ryx");

    // A file system with a DBackup and an images folder of its own at its root (a temporary folder stands
    // for the root): a path written with "\" is still the program folder's.
    QTemporaryDir root;
    QDir(root.path()).mkpath("DBackup");
    QDir(root.path()).mkpath("images");
    SetRootFolder(root.path());
    EXPECT_EQ(ResolvePath("\\DBackup\\zaved.ryx"), dir.path() + "/DBackup/zaved.ryx");
    EXPECT_EQ(ResolvePath("\\images"), dir.path() + "/images");
    EXPECT_EQ(ResolvePath("/images"), root.path() + "/images");  // a full path of something that exists
    SetRootFolder({});
    SetAppPath({});
}

TEST(Paths, RelativePathsStartAtTheCurrentFolder)
{
    QTemporaryDir dir;
    QDir(dir.path()).mkpath("VoraVizu");
    Touch(dir.path() + "/VoraVizu/zaved.ryx");
    const QString old = CurDir();
    ChDir(dir.path());
    ChDrive("C");  // no drives: nothing happens
    EXPECT_EQ(QDir(CurDir()).canonicalPath(), QDir(dir.path()).canonicalPath());
    EXPECT_EQ(QFileInfo(ResolvePath("voravizu\\zaved.ryx")).canonicalFilePath(),
              QFileInfo(dir.path() + "/VoraVizu/zaved.ryx").canonicalFilePath());
    EXPECT_THROW(ChDir(dir.path() + "/missing"), RuntimeError);
    ChDir(old);
}

TEST(AppIdentity, TitleAndVersion)
{
    EXPECT_EQ(AppTitle(), "Kestrova");
    EXPECT_EQ(AppVersion(), "5.1.1");
}
