// Adds, updates and deletes locomotives through the engine without end, as the forms do, for the crash
// test that kills it in the middle of its work. It says on its standard output what it is about to do and when
// the engine has reported it done, one line per write(2), so that the lines that reach the test are whole:
//   ready
//   begin add|update|delete <ItemID> <Notes>
//   done                  (the call returned true)
//   failed <message>      (the call returned false, or the engine showed a message)
// It kills itself (SIGKILL) just before or just after the database library's n-th change to a file after
// "ready": a write, a truncation, a flush to the disk or a removal of a file (the journal's, at a commit),
// counted by a file layer put under the database library. The same arguments repeat the same calls and the
// same moment of death, wherever in a transaction it falls; just after the removal of the journal, the call
// has committed but has not said so.
//   crash_writer <seed> <first item number> <n> before|after
#include "zaved/interface.h"
#include "rt/errors.h"
#include "rt/msgbox.h"

#include <QCoreApplication>
#include <QDate>
#include <algorithm>
#include <csignal>
#include <random>
#include <sqlite3.h>
#include <unistd.h>

namespace {

void Say(const QString& line)
{
    const QByteArray bytes = (line + QLatin1Char('\n')).toUtf8();
    if (::write(STDOUT_FILENO, bytes.constData(), size_t(bytes.size())) != bytes.size())
        ::_exit(3);
}

// The file layer that counts the changes to files, over the database library's own (the default one).
namespace counted {

bool armed = false;
long changes = 0;
long killAt = 0;
bool afterIt = false;

// Makes one change to a file, `change`, and dies at the killAt-th since arming, before it or after it.
template <typename Change>
int Counted(Change&& change)
{
    const bool last = armed && ++changes == killAt;
    if (last && !afterIt)
        ::kill(::getpid(), SIGKILL);
    const int rc = change();
    if (last)
        ::kill(::getpid(), SIGKILL);
    return rc;
}

sqlite3_vfs* Real(sqlite3_vfs* vfs)
{
    return static_cast<sqlite3_vfs*>(vfs->pAppData);
}

// A file of the counting layer: the real layer's file follows it in the same block.
struct File {
    sqlite3_file base;
    sqlite3_file* real;
};
sqlite3_file* Real(sqlite3_file* file)
{
    return reinterpret_cast<File*>(file)->real;
}

int Close(sqlite3_file* f)
{
    return Real(f)->pMethods->xClose(Real(f));
}
int Read(sqlite3_file* f, void* data, int amount, sqlite3_int64 offset)
{
    return Real(f)->pMethods->xRead(Real(f), data, amount, offset);
}
int Write(sqlite3_file* f, const void* data, int amount, sqlite3_int64 offset)
{
    return Counted([&] { return Real(f)->pMethods->xWrite(Real(f), data, amount, offset); });
}
int Truncate(sqlite3_file* f, sqlite3_int64 size)
{
    return Counted([&] { return Real(f)->pMethods->xTruncate(Real(f), size); });
}
int Sync(sqlite3_file* f, int flags)
{
    return Counted([&] { return Real(f)->pMethods->xSync(Real(f), flags); });
}
int FileSize(sqlite3_file* f, sqlite3_int64* size)
{
    return Real(f)->pMethods->xFileSize(Real(f), size);
}
int Lock(sqlite3_file* f, int level)
{
    return Real(f)->pMethods->xLock(Real(f), level);
}
int Unlock(sqlite3_file* f, int level)
{
    return Real(f)->pMethods->xUnlock(Real(f), level);
}
int CheckReservedLock(sqlite3_file* f, int* out)
{
    return Real(f)->pMethods->xCheckReservedLock(Real(f), out);
}
int FileControl(sqlite3_file* f, int op, void* arg)
{
    return Real(f)->pMethods->xFileControl(Real(f), op, arg);
}
int SectorSize(sqlite3_file* f)
{
    return Real(f)->pMethods->xSectorSize(Real(f));
}
int DeviceCharacteristics(sqlite3_file* f)
{
    return Real(f)->pMethods->xDeviceCharacteristics(Real(f));
}
int ShmMap(sqlite3_file* f, int region, int size, int extend, void volatile** out)
{
    return Real(f)->pMethods->xShmMap(Real(f), region, size, extend, out);
}
int ShmLock(sqlite3_file* f, int offset, int n, int flags)
{
    return Real(f)->pMethods->xShmLock(Real(f), offset, n, flags);
}
void ShmBarrier(sqlite3_file* f)
{
    Real(f)->pMethods->xShmBarrier(Real(f));
}
int ShmUnmap(sqlite3_file* f, int remove)
{
    return Real(f)->pMethods->xShmUnmap(Real(f), remove);
}
int Fetch(sqlite3_file* f, sqlite3_int64 offset, int amount, void** out)
{
    return Real(f)->pMethods->xFetch(Real(f), offset, amount, out);
}
int Unfetch(sqlite3_file* f, sqlite3_int64 offset, void* page)
{
    return Real(f)->pMethods->xUnfetch(Real(f), offset, page);
}

// The methods of a file, one table for each version of the real layer's (which says which of them exist).
const sqlite3_io_methods* Methods(int version)
{
    static const auto table = [](int v) {
        return sqlite3_io_methods{.iVersion = v,
                                  .xClose = Close,
                                  .xRead = Read,
                                  .xWrite = Write,
                                  .xTruncate = Truncate,
                                  .xSync = Sync,
                                  .xFileSize = FileSize,
                                  .xLock = Lock,
                                  .xUnlock = Unlock,
                                  .xCheckReservedLock = CheckReservedLock,
                                  .xFileControl = FileControl,
                                  .xSectorSize = SectorSize,
                                  .xDeviceCharacteristics = DeviceCharacteristics,
                                  .xShmMap = ShmMap,
                                  .xShmLock = ShmLock,
                                  .xShmBarrier = ShmBarrier,
                                  .xShmUnmap = ShmUnmap,
                                  .xFetch = Fetch,
                                  .xUnfetch = Unfetch};
    };
    static const sqlite3_io_methods methods[] = {table(1), table(2), table(3)};
    return &methods[std::clamp(version, 1, 3) - 1];
}

int Open(sqlite3_vfs* vfs, const char* name, sqlite3_file* file, int flags, int* outFlags)
{
    auto* counted = reinterpret_cast<File*>(file);
    counted->real = reinterpret_cast<sqlite3_file*>(counted + 1);
    const int rc = Real(vfs)->xOpen(Real(vfs), name, counted->real, flags, outFlags);
    file->pMethods = counted->real->pMethods ? Methods(counted->real->pMethods->iVersion) : nullptr;
    return rc;
}
int Delete(sqlite3_vfs* vfs, const char* name, int syncFolder)
{
    return Counted([&] { return Real(vfs)->xDelete(Real(vfs), name, syncFolder); });
}
int Access(sqlite3_vfs* vfs, const char* name, int flags, int* out)
{
    return Real(vfs)->xAccess(Real(vfs), name, flags, out);
}
int FullPathname(sqlite3_vfs* vfs, const char* name, int size, char* out)
{
    return Real(vfs)->xFullPathname(Real(vfs), name, size, out);
}
void* DlOpen(sqlite3_vfs* vfs, const char* name)
{
    return Real(vfs)->xDlOpen(Real(vfs), name);
}
void DlError(sqlite3_vfs* vfs, int size, char* out)
{
    Real(vfs)->xDlError(Real(vfs), size, out);
}
void (*DlSym(sqlite3_vfs* vfs, void* library, const char* symbol))()
{
    return Real(vfs)->xDlSym(Real(vfs), library, symbol);
}
void DlClose(sqlite3_vfs* vfs, void* library)
{
    Real(vfs)->xDlClose(Real(vfs), library);
}
int Randomness(sqlite3_vfs* vfs, int size, char* out)
{
    return Real(vfs)->xRandomness(Real(vfs), size, out);
}
int SleepFor(sqlite3_vfs* vfs, int microseconds)
{
    return Real(vfs)->xSleep(Real(vfs), microseconds);
}
int CurrentTime(sqlite3_vfs* vfs, double* out)
{
    return Real(vfs)->xCurrentTime(Real(vfs), out);
}
int GetLastError(sqlite3_vfs* vfs, int size, char* out)
{
    return Real(vfs)->xGetLastError(Real(vfs), size, out);
}
int CurrentTimeInt64(sqlite3_vfs* vfs, sqlite3_int64* out)
{
    return Real(vfs)->xCurrentTimeInt64(Real(vfs), out);
}

// Puts the counting layer under every database opened from now on in this process.
bool Install()
{
    sqlite3_vfs* real = sqlite3_vfs_find(nullptr);
    if (!real || real->iVersion < 2)
        return false;
    static sqlite3_vfs vfs{.iVersion = 2,
                           .szOsFile = int(sizeof(File)) + real->szOsFile,
                           .mxPathname = real->mxPathname,
                           .pNext = nullptr,
                           .zName = "kestrova-counted",
                           .pAppData = real,
                           .xOpen = Open,
                           .xDelete = Delete,
                           .xAccess = Access,
                           .xFullPathname = FullPathname,
                           .xDlOpen = DlOpen,
                           .xDlError = DlError,
                           .xDlSym = DlSym,
                           .xDlClose = DlClose,
                           .xRandomness = Randomness,
                           .xSleep = SleepFor,
                           .xCurrentTime = CurrentTime,
                           .xGetLastError = GetLastError,
                           .xCurrentTimeInt64 = CurrentTimeInt64,
                           .xSetSystemCall = nullptr,
                           .xGetSystemCall = nullptr,
                           .xNextSystemCall = nullptr};
    return sqlite3_vfs_register(&vfs, 1) == SQLITE_OK;
}

}  // namespace counted

QStringList LocoText(const QString& id, const QString& notes)
{
    return {id, "Maker", "Line", "Type", "No", "HO", "18in", "Red", "Shop", notes, "Good", "YES", ""};
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 5)
        return 2;
    counted::killAt = QString::fromLatin1(argv[3]).toLong();
    counted::afterIt = qstrcmp(argv[4], "after") == 0;
    if (counted::killAt < 1 || !counted::Install()) {
        Say(QStringLiteral("failed the file layer that counts changes could not be put in place"));
        return 1;
    }
    std::mt19937 random(static_cast<unsigned>(QString::fromLatin1(argv[1]).toUInt()));
    int next = QString::fromLatin1(argv[2]).toInt();
    // The delete question is answered Yes; any other box is the engine's failure message.
    rt::SetMsgBoxHook([](const rt::MsgBoxRequest& box) {
        if (box.buttons == rt::Buttons::YesNo)
            return rt::Answer::Yes;
        Say(QStringLiteral("failed ") + QString(box.prompt).replace(QStringLiteral("\r\n"), QStringLiteral(" | ")));
        return rt::Answer::OK;
    });

    std::shared_ptr<_Engine> engine;
    try {
        engine = com::CreateObject<_Engine>(QString::fromLatin1(zaved::kClsidEngine));
    } catch (const rt::RuntimeError& e) {
        Say(QStringLiteral("failed ") + e.description());
        return 1;
    }
    QStringList ids;
    if (ado::RecordsetPtr rs = engine->RefreshLocos())
        for (; !rs->AtEOF(); rs->MoveNext())
            ids << rs->Fields(QStringLiteral("ItemID")).toString();

    Say(QStringLiteral("ready"));
    counted::armed = true;
    for (int version = 1;; ++version) {
        const int dice = int(random() % 8);
        const QString notes = QStringLiteral("v%1-%2").arg(argv[1]).arg(version);
        QDate date(2024, 1, 2);
        std::vector<double> money{12.5, 30.0, 0.0};
        bool ok = false;
        if (ids.isEmpty() || dice < 4) {
            const QString id = QStringLiteral("KSL-%1").arg(next++);
            QStringList text = LocoText(id, notes);
            Say(QStringLiteral("begin add %1 %2").arg(id, notes));
            ok = engine->AddLoco(text, date, money);
            ids << id;
        } else if (dice < 7) {
            const QString id = ids.at(qsizetype(random() % quint32(ids.size())));
            QStringList text = LocoText(id, notes);
            Say(QStringLiteral("begin update %1 %2").arg(id, notes));
            std::vector<std::optional<double>> amounts(money.begin(), money.end());
            ok = engine->UpdateLoco(text, date, amounts);
        } else {
            QString id = ids.takeAt(qsizetype(random() % quint32(ids.size())));
            Say(QStringLiteral("begin delete %1 -").arg(id));
            ok = engine->DeleteLoco(id);
        }
        Say(ok ? QStringLiteral("done") : QStringLiteral("failed the call returned false"));
        if (!ok)
            return 1;
    }
}
