// The index on ItemID that start-up makes in a collection without it, when it cannot be made: what is said,
// and what the next start does.
#include "AppFixture.h"
#include "StoredColumn.h"
#include "shell/CollectionFiles.h"
#include "shell/SingleInstance.h"
#include "shell/frmMain.h"
#include "shell/modMain.h"
#include "wiring.h"
#include "ado/ado.h"
#include "rt/errorlog.h"
#include "testsupport/folders.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <map>
#include <sqlite3.h>
#include <sys/mount.h>
#include <unistd.h>

using rt::Answer;
using rt::Buttons;
using rt::DefaultButton;
using rt::Icon;

namespace {

const QString kPlace = "Item Index Procedure";

// While it lives, every write of the database library to a file (the database, its journal) fails with
// `failure` (SQLITE_FULL as a full disk's, SQLITE_IOERR_WRITE as a failing one's): its default file layer,
// wrapped. Handles that wait idle are closed as it begins and ends, so that every connection between opens
// its file through it.
class FailingDisk {
public:
    explicit FailingDisk(int failure) : failure_(failure)
    {
        real_ = sqlite3_vfs_find(nullptr);
        layer_ = *real_;
        layer_.pNext = nullptr;
        layer_.zName = "kestrova-failing-disk";
        layer_.szOsFile = int(sizeof(File)) + real_->szOsFile;
        layer_.pAppData = this;
        layer_.xOpen = &Open;
        ado::keycache::Clear();
        sqlite3_vfs_register(&layer_, 1);
    }
    ~FailingDisk()
    {
        ado::keycache::Clear();
        sqlite3_vfs_unregister(&layer_);
        sqlite3_vfs_register(real_, 1);
    }
    FailingDisk(const FailingDisk&) = delete;
    FailingDisk& operator=(const FailingDisk&) = delete;

private:
    struct File {
        sqlite3_file base;
        sqlite3_file* real;  // the file of the default layer, right after this one
        int failure;         // what its writes return
    };
    static sqlite3_file* Real(sqlite3_file* file) { return reinterpret_cast<File*>(file)->real; }

    static int Open(sqlite3_vfs* layer, const char* name, sqlite3_file* file, int flags, int* outFlags)
    {
        const auto* disk = static_cast<FailingDisk*>(layer->pAppData);
        sqlite3_vfs* real = disk->real_;
        auto* own = reinterpret_cast<File*>(file);
        own->real = reinterpret_cast<sqlite3_file*>(own + 1);
        own->failure = disk->failure_;
        const int rc = real->xOpen(real, name, own->real, flags, outFlags);
        own->base.pMethods = own->real->pMethods ? &kMethods : nullptr;
        return rc;
    }

    static const sqlite3_io_methods kMethods;

    int failure_;
    sqlite3_vfs* real_ = nullptr;
    sqlite3_vfs layer_{};
};

const sqlite3_io_methods FailingDisk::kMethods = {
    .iVersion = 1,
    .xClose = [](sqlite3_file* f) { return Real(f)->pMethods->xClose(Real(f)); },
    .xRead = [](sqlite3_file* f, void* to, int n,
                sqlite3_int64 at) { return Real(f)->pMethods->xRead(Real(f), to, n, at); },
    .xWrite = [](sqlite3_file* f, const void*, int, sqlite3_int64) { return reinterpret_cast<File*>(f)->failure; },
    .xTruncate = [](sqlite3_file* f, sqlite3_int64 size) { return Real(f)->pMethods->xTruncate(Real(f), size); },
    .xSync = [](sqlite3_file* f, int flags) { return Real(f)->pMethods->xSync(Real(f), flags); },
    .xFileSize = [](sqlite3_file* f, sqlite3_int64* size) { return Real(f)->pMethods->xFileSize(Real(f), size); },
    .xLock = [](sqlite3_file* f, int lock) { return Real(f)->pMethods->xLock(Real(f), lock); },
    .xUnlock = [](sqlite3_file* f, int lock) { return Real(f)->pMethods->xUnlock(Real(f), lock); },
    .xCheckReservedLock = [](sqlite3_file* f, int* out) { return Real(f)->pMethods->xCheckReservedLock(Real(f), out); },
    .xFileControl = [](sqlite3_file* f, int op,
                       void* arg) { return Real(f)->pMethods->xFileControl(Real(f), op, arg); },
    .xSectorSize = [](sqlite3_file* f) { return Real(f)->pMethods->xSectorSize(Real(f)); },
    .xDeviceCharacteristics = [](sqlite3_file* f) { return Real(f)->pMethods->xDeviceCharacteristics(Real(f)); },
    .xShmMap = nullptr,
    .xShmLock = nullptr,
    .xShmBarrier = nullptr,
    .xShmUnmap = nullptr,
    .xFetch = nullptr,
    .xUnfetch = nullptr,
};

// A small file system of its own mounted over a folder, holding the folder's files as they were; Fill takes
// its last free byte, Free gives the room back. Mounting needs the privilege to mount (root).
class SmallDisk {
public:
    explicit SmallDisk(const QString& folder) : folder_(QFile::encodeName(folder))
    {
        std::map<QString, QByteArray> files;
        for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden))
            files[name] = testsupport::FileBytes(folder + "/" + name);
        if (::mount("tmpfs", folder_.constData(), "tmpfs", MS_NOSUID | MS_NODEV, "size=4m,mode=0700") != 0) {
            why_ = QString::fromLocal8Bit(std::strerror(errno));
            return;
        }
        mounted_ = true;
        for (const auto& [name, bytes] : files) {
            QFile file(folder + "/" + name);
            if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() ||
                !file.setPermissions(QFile::ReadOwner | QFile::WriteOwner))
                why_ = "could not copy " + name + " onto it";
        }
    }
    ~SmallDisk()
    {
        if (mounted_)
            ::umount2(folder_.constData(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    // Why it could not be made ("" when it was).
    QString why() const { return why_; }

    // Writes a file until the file system has no byte left; false when it never ran out.
    bool Fill()
    {
        const int fd = ::open((folder_ + "/filler").constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0)
            return false;
        const QByteArray block(64 * 1024, 'f');
        bool full = false;
        for (size_t size = size_t(block.size()); size > 0 && !full; size /= 2) {
            while (::write(fd, block.constData(), size) == ssize_t(size)) { }
            full = errno == ENOSPC && size == 1;
        }
        ::close(fd);
        return full;
    }
    void Free() { ::unlink((folder_ + "/filler").constData()); }

private:
    QByteArray folder_;
    bool mounted_ = false;
    QString why_;
};

}  // namespace

class ItemIndex : public AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        runtime = std::make_unique<QTemporaryDir>();  // an instance lock of its own
        runtimeVariable.emplace("XDG_RUNTIME_DIR", QFile::encodeName(runtime->path()));
        // A collection of an earlier version, with its owner: no index on ItemID.
        auto engine = NewEngine();
        QStringList owner = {"Lee",     "Ann", "1 Main St", "Springfield", "IL", "62701", "ann@example.org",
                             "Ann Lee", "O-1", ""};
        ASSERT_TRUE(engine->AddOwner(owner));
        Run("DROP INDEX tblMain_ItemID");
        ASSERT_EQ(Indexes(), QStringList());
    }
    void TearDown() override
    {
        EndRun();
        runtimeVariable.reset();
        AppFixture::TearDown();
    }

public:  // the table of causes below works on the fixture too
    QString Database() const
    {
        const QString file = folder->file("voravizu/zaved.ryx");
        return ado::DatabaseConnectionString(file, ado::ReadPasswordSetting(file));
    }
    void Run(const QString& sql)
    {
        ado::Connection c;
        c.ConnectionString = Database();
        c.Open();
        c.Execute(sql);
        c.Close();
    }
    QStringList Column(const QString& sql) { return StoredColumn(Database(), sql); }
    QStringList Indexes() { return Column("SELECT name FROM sqlite_master WHERE type = 'index'"); }

    // The entries of the error log written at the index, each from its date line on.
    QStringList IndexEntries() const
    {
        const QString log = QString::fromLocal8Bit(testsupport::FileBytes(folder->file("error.log")));
        QStringList entries;
        for (const QString& entry : log.split(rt::ErrorLogBlankLine() + "\r\n"))
            if (entry.section("\r\n", 1, 1) == kPlace)
                entries << entry;
        return entries;
    }

    // A start with the backup question answered No, which opens the main window; then the program as it was
    // before it.
    void Start()
    {
        boxes->Expect({"Do you want to make a backup copy of your current data before you begin?", "Kestrova",
                       Icon::Question, Buttons::YesNo, DefaultButton::First, Answer::No});
        EXPECT_EQ(Main(WireCommands), 0);
        EXPECT_NE(theMainForm, nullptr);
        EXPECT_TRUE(boxes->Verify());
        EndRun();
    }
    void EndRun()
    {
        delete theMainForm;
        theMainForm = nullptr;
        theInstance.reset();
    }

    std::unique_ptr<QTemporaryDir> runtime;
    std::optional<testsupport::EnvironmentGuard> runtimeVariable;
};

// What stops the index from being made: another program's lock passes by itself and is not written down; any
// other cause is written to the error log, with what was found, each time the index is tried (the next start
// tries again, for the cause may be gone by then), and nothing is shown. Once the cause is gone, the index is
// made and nothing more is written.
TEST_F(ItemIndex, AFailureOtherThanALockIsLoggedAtEveryTry)
{
    struct Cause {
        const char* what;
        // Brings the cause about; it is gone when the returned object ends.
        std::function<std::shared_ptr<void>(ItemIndex&)> bring;
        const char* logged;  // what the log entry says was found; nullptr: nothing is logged
    };
    const Cause causes[] = {
        {.what = "another program in the middle of a write",
         .bring =
             [](ItemIndex& t) {
                 auto other = std::make_shared<ado::Connection>();
                 other->ConnectionString = t.Database();
                 other->Open();
                 other->BeginTrans();
                 other->Execute("UPDATE tblOwner SET City = City");
                 return std::shared_ptr<void>(other.get(), [other](void*) { other->RollbackTrans(); });
             },
         .logged = nullptr},
        {.what = "a full disk",
         .bring = [](ItemIndex&) { return std::shared_ptr<void>(std::make_shared<FailingDisk>(SQLITE_FULL)); },
         .logged = "The disk is full; the change could not be written."},
        {.what = "a failing disk",
         .bring = [](ItemIndex&) { return std::shared_ptr<void>(std::make_shared<FailingDisk>(SQLITE_IOERR_WRITE)); },
         .logged = "A disk error occurred while reading or writing the database file."},
    };
    for (const Cause& c : causes) {
        SCOPED_TRACE(c.what);
        QFile::remove(folder->file("error.log"));
        {
            const std::shared_ptr<void> cause = c.bring(*this);
            for (int start = 1; start <= 2; ++start) {
                KeepItemIndex();
                EXPECT_TRUE(boxes->Verify());
                const QStringList entries = IndexEntries();
                ASSERT_EQ(entries.size(), c.logged ? start : 0);
                if (c.logged) {
                    EXPECT_TRUE(
                        entries.last().contains("---\r\nThe index on ItemID could not be made in the collection "
                                                "database " +
                                                folder->file("voravizu/zaved.ryx") + ": " + c.logged))
                        << entries.last().toStdString();
                }
            }
        }
        EXPECT_EQ(Indexes(), QStringList());
        KeepItemIndex();
        EXPECT_EQ(Indexes(), QStringList{"tblMain_ItemID"});
        EXPECT_EQ(IndexEntries().size(), c.logged ? 2 : 0);
        EXPECT_EQ(Column("PRAGMA integrity_check"), QStringList{"ok"});
        Run("DROP INDEX tblMain_ItemID");
    }
}

// A full disk under the database's folder: each start goes on to the main window without a word on the screen,
// and writes the failure to the error log; the first start after room has been made makes the index.
TEST_F(ItemIndex, StartsOnAFullDiskLogTheIndexNotMadeAndTheNextStartMakesIt)
{
    SmallDisk disk(folder->file("voravizu"));
    if (!disk.why().isEmpty())
        GTEST_SKIP() << "no small file system can be mounted here: " << disk.why().toStdString();
    ASSERT_TRUE(disk.Fill());
    for (int start = 1; start <= 2; ++start) {
        Start();
        const QStringList entries = IndexEntries();
        ASSERT_EQ(entries.size(), start);
        EXPECT_TRUE(entries.last().contains(": The disk is full; the change could not be written. Kestrova works "
                                            "without it, only slower at finding and listing items, and tries again "
                                            "at its next start."))
            << entries.last().toStdString();
    }
    EXPECT_EQ(Indexes(), QStringList());
    disk.Free();
    Start();
    EXPECT_EQ(Indexes(), QStringList{"tblMain_ItemID"});
    EXPECT_EQ(IndexEntries().size(), 2);
    EXPECT_EQ(Column("PRAGMA integrity_check"), QStringList{"ok"});
}
