// mkdb: makes the installed collection database, an encrypted file with both tables and no rows, and the
// password setting beside it.
//
//   mkdb --folder <voravizu folder> --password <database password>
//
// Writes <folder>/zaved.ryx and <folder>/zaved.ini ("[Database]" / "Password=..."), both owner-only (mode
// 0600) in a folder of mode 0700, whatever the umask.
// Both are written under temporary names and renamed into place, so a failure leaves no half-made file.
// The password comes from the command line (the build passes its setting); nothing here holds one.
#include <sqlite3.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Text columns compare without regard to case, as the collection's lookups and orderings expect. The
// declared types tell the data layer what kind of value each column hands back: TEXT text, REAL4 an
// amount (a double, as the database holds it), SMALLINT a 16-bit whole number, DATE a date, DATETIME a date and time,
// INTEGER a whole number. ID is assigned by the database, larger than any ID the table ever held. The index on
// ItemID (in the column's own collation) finds the one row an update or delete names, and gives a kind's items
// in ItemID order without a sort; start-up makes the same index in a collection that lacks it.
const char* const kSchema = R"sql(
CREATE TABLE tblMain (
    ID INTEGER PRIMARY KEY AUTOINCREMENT,
    ItemID TEXT COLLATE NOCASE,
    Manufacturer TEXT COLLATE NOCASE,
    RailLine TEXT COLLATE NOCASE,
    CarType TEXT COLLATE NOCASE,
    CarNumber TEXT COLLATE NOCASE,
    SetNumber TEXT COLLATE NOCASE,
    Gauge TEXT COLLATE NOCASE,
    Curve TEXT COLLATE NOCASE,
    CarColor TEXT COLLATE NOCASE,
    AccquiredFrom TEXT COLLATE NOCASE,
    OriginalCost REAL4,
    CurrentValue REAL4,
    DateAccquired DATE,
    DateAdd DATETIME,
    DateMod DATETIME,
    FullSet TEXT COLLATE NOCASE,
    Car TEXT COLLATE NOCASE,
    Loco TEXT COLLATE NOCASE,
    Track TEXT COLLATE NOCASE,
    Accessory TEXT COLLATE NOCASE,
    Condition TEXT COLLATE NOCASE,
    Box TEXT COLLATE NOCASE,
    Notes TEXT COLLATE NOCASE,
    TrackType TEXT COLLATE NOCASE,
    TrackLength SMALLINT,
    TrackPieces SMALLINT,
    AccessoryName TEXT COLLATE NOCASE
);
CREATE INDEX tblMain_ItemID ON tblMain (ItemID);
CREATE TABLE tblOwner (
    OwnerID TEXT COLLATE NOCASE,
    LName TEXT COLLATE NOCASE,
    FName TEXT COLLATE NOCASE,
    Address TEXT COLLATE NOCASE,
    City TEXT COLLATE NOCASE,
    State TEXT COLLATE NOCASE,
    Zip TEXT COLLATE NOCASE,
    Email TEXT COLLATE NOCASE,
    FullName TEXT COLLATE NOCASE,
    DateAdd DATETIME,
    DateMod DATETIME
);
)sql";

int Usage()
{
    std::fprintf(stderr, "usage: mkdb --folder <folder> --password <password>\n");
    return 2;
}

bool Exec(sqlite3* db, const char* sql, const char* what)
{
    char* error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) == SQLITE_OK)
        return true;
    std::fprintf(stderr, "mkdb: %s: %s\n", what, error ? error : sqlite3_errmsg(db));
    sqlite3_free(error);
    return false;
}

bool CipherAnswers(sqlite3* db)
{
    sqlite3_stmt* stmt = nullptr;
    bool ok = sqlite3_prepare_v2(db, "PRAGMA cipher_version", -1, &stmt, nullptr) == SQLITE_OK &&
              sqlite3_step(stmt) == SQLITE_ROW && sqlite3_column_text(stmt, 0) != nullptr;
    sqlite3_finalize(stmt);
    return ok;
}

bool MakeDatabase(const std::string& path, const std::string& password)
{
    // The file is made here, readable and writable by its owner only whatever the umask; the database
    // library takes an empty file as a new database and keeps the file's mode.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0 || ::fchmod(fd, 0600) != 0 || ::close(fd) != 0) {
        std::fprintf(stderr, "mkdb: cannot create %s: %s\n", path.c_str(), std::strerror(errno));
        return false;
    }
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "mkdb: cannot create %s: %s\n", path.c_str(), sqlite3_errmsg(db));
        sqlite3_close(db);
        return false;
    }
    bool ok = true;
    if (!CipherAnswers(db)) {
        std::fprintf(stderr, "mkdb: the SQLite library loaded does not encrypt (no cipher_version)\n");
        ok = false;
    }
    ok = ok && sqlite3_key(db, password.data(), int(password.size())) == SQLITE_OK;
    // One file holds the whole database whenever no connection is open: rollback journal, not WAL.
    ok = ok && Exec(db, "PRAGMA journal_mode = DELETE", "journal mode");
    ok = ok && Exec(db, "BEGIN", "begin");
    ok = ok && Exec(db, kSchema, "schema");
    ok = ok && Exec(db, "COMMIT", "commit");
    sqlite3_close(db);
    return ok;
}

// The finished file must refuse a reader without the key and serve one with it.
bool Verify(const std::string& path, const std::string& password)
{
    bool ok = true;
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    if (sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr) == SQLITE_OK) {
        std::fprintf(stderr, "mkdb: %s reads without the password: it is not encrypted\n", path.c_str());
        ok = false;
    }
    sqlite3_close(db);
    db = nullptr;
    sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_key(db, password.data(), int(password.size()));
    if (!Exec(db, "SELECT count(*) FROM tblMain; SELECT count(*) FROM tblOwner", "verify"))
        ok = false;
    sqlite3_close(db);
    return ok;
}

bool WriteSetting(const std::string& path, const std::string& password)
{
    const bool quote = password.front() == ' ' || password.back() == ' ' || password.front() == '"' ||
                       password.front() == '\t' || password.back() == '\t';
    const std::string text = "[Database]\nPassword=" + (quote ? "\"" + password + "\"" : password) + "\n";
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        std::fprintf(stderr, "mkdb: cannot write %s: %s\n", path.c_str(), std::strerror(errno));
        return false;
    }
    bool ok = ::fchmod(fd, 0600) == 0 && ::write(fd, text.data(), text.size()) == ssize_t(text.size());
    ok = (::close(fd) == 0) && ok;
    if (!ok)
        std::fprintf(stderr, "mkdb: cannot write %s\n", path.c_str());
    return ok;
}

}  // namespace

int main(int argc, char** argv)
{
    std::string folder, password;
    bool havePassword = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--folder" && i + 1 < argc) {
            folder = argv[++i];
        } else if (arg == "--password" && i + 1 < argc) {
            password = argv[++i];
            havePassword = true;
        } else {
            return Usage();
        }
    }
    if (folder.empty() || !havePassword)
        return Usage();
    if (password.empty() || password.find_first_of("\r\n") != std::string::npos || password.compare(0, 2, "x'") == 0 ||
        password.compare(0, 2, "X'") == 0) {
        std::fprintf(stderr, "mkdb: the password must be one line of text, not empty and not of the raw-key "
                             "form x'...'\n");
        return 2;
    }

    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec || ::chmod(folder.c_str(), 0700) != 0) {
        std::fprintf(stderr, "mkdb: cannot make %s: %s\n", folder.c_str(),
                     ec ? ec.message().c_str() : std::strerror(errno));
        return 1;
    }
    const std::string suffix = ".new-" + std::to_string(::getpid());
    const std::string database = folder + "/zaved.ryx";
    const std::string setting = folder + "/zaved.ini";
    const std::string databaseNew = database + suffix;
    const std::string settingNew = setting + suffix;
    std::filesystem::remove(databaseNew, ec);
    std::filesystem::remove(databaseNew + "-journal", ec);

    bool ok = MakeDatabase(databaseNew, password) && Verify(databaseNew, password) &&
              WriteSetting(settingNew, password);
    if (ok && (std::rename(databaseNew.c_str(), database.c_str()) != 0 ||
               std::rename(settingNew.c_str(), setting.c_str()) != 0)) {
        std::fprintf(stderr, "mkdb: cannot put the files in place: %s\n", std::strerror(errno));
        ok = false;
    }
    if (!ok) {
        std::filesystem::remove(databaseNew, ec);
        std::filesystem::remove(databaseNew + "-journal", ec);
        std::filesystem::remove(settingNew, ec);
        return 1;
    }
    return 0;
}
