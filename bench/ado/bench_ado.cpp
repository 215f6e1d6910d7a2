// The cost of one engine-style call (open, begin, one statement, commit, close) of the data layer,
// against the same statement on one plain connection of the same library that stays open, measured side
// by side in one run: a read of 10,000 rows and one insert. The layer's call is measured twice: as
// shipped ("after": key derived once per process, closed connections' handles kept idle for the next open)
// and with the password handed to the library at every open ("before"). Prints medians and ratios.
//   bench_ado [folder]    the database goes under `folder` (default: the current folder)
#include "rt/app.h"
#include "ado/ado.h"

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double Ms(const std::function<void()>& call)
{
    const auto start = Clock::now();
    call();
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double Median(std::vector<double> ms)
{
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}

// Median milliseconds of `runs` calls of each, taken in alternating blocks of `block` calls so that both
// see the same machine. (Call by call would make each connection find the file changed by the other at
// every call and reload its pages, which a single writer never meets.)
std::pair<double, double> SideBySide(int runs, int block, const std::function<void()>& a,
                                     const std::function<void()>& b)
{
    std::vector<double> ta, tb;
    while (int(ta.size()) < runs) {
        a();
        for (int i = 0; i < block; ++i)
            ta.push_back(Ms(a));
        b();
        for (int i = 0; i < block; ++i)
            tb.push_back(Ms(b));
    }
    return {Median(ta), Median(tb)};
}

const char* const kRead = "SELECT * FROM tblMain WHERE Car = 'YES' ORDER BY ItemID;";
const char* const kInsert =
    "INSERT INTO tblMain (ItemID, Manufacturer, RailLine, OriginalCost, DateAccquired, DateAdd, "
    "FullSet, Car, Loco, Track, Accessory) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";

QVariantList InsertValues(int n)
{
    return {QStringLiteral("KSR-%1").arg(n),
            QStringLiteral("Lionel"),
            QStringLiteral("Santa Fe"),
            12.5f,
            QDate(2020, 1, 2),
            QDateTime::currentDateTime(),
            QStringLiteral("NO"),
            QStringLiteral("YES"),
            QStringLiteral("NO"),
            QStringLiteral("NO"),
            QStringLiteral("NO")};
}

// The plain connection: prepared on the spot, values fetched into the same kind of row the layer holds.
struct Plain {
    sqlite3* db = nullptr;
    explicit Plain(const QByteArray& path, const QByteArray& password)
    {
        sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
        sqlite3_key(db, password.constData(), int(password.size()));
        sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    }
    ~Plain() { sqlite3_close(db); }

    size_t Read()
    {
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(db, kRead, -1, &stmt, nullptr);
        std::vector<QVariantList> rows;
        const int columns = sqlite3_column_count(stmt);
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            QVariantList row;
            row.reserve(columns);
            for (int c = 0; c < columns; ++c) {
                switch (sqlite3_column_type(stmt, c)) {
                case SQLITE_INTEGER: row.append(QVariant::fromValue(sqlite3_column_int(stmt, c))); break;
                case SQLITE_FLOAT: row.append(QVariant::fromValue(sqlite3_column_double(stmt, c))); break;
                case SQLITE_NULL: row.append(QVariant()); break;
                default:
                    row.append(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, c)),
                                                 sqlite3_column_bytes(stmt, c)));
                }
            }
            rows.push_back(std::move(row));
        }
        sqlite3_finalize(stmt);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        return rows.size();
    }

    void Insert(int n)
    {
        const QVariantList values = InsertValues(n);
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(db, kInsert, -1, &stmt, nullptr);
        for (int i = 0; i < values.size(); ++i) {
            const QVariant& v = values.at(i);
            if (v.typeId() == QMetaType::Float)
                sqlite3_bind_double(stmt, i + 1, v.toDouble());
            else {
                QString text = v.typeId() == QMetaType::QDate       ? v.toDate().toString(Qt::ISODate)
                               : v.typeId() == QMetaType::QDateTime ? v.toDateTime().toString(Qt::ISODate)
                                                                    : v.toString();
                const QByteArray utf8 = text.toUtf8();
                sqlite3_bind_text(stmt, i + 1, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
            }
        }
        sqlite3_step(stmt);
        sqlite3_finalize(stmt);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    }
};

struct Layer {
    QString connect;
    size_t Read()
    {
        ado::Connection con;
        con.ConnectionString = connect;
        con.cursorLocation = ado::CursorLocation::Client;
        con.Open();
        con.BeginTrans();
        ado::RecordsetPtr rs = con.Execute(QString::fromLatin1(kRead));
        con.CommitTrans();
        rs->DetachConnection();
        con.Close();
        return size_t(rs->RecordCount());
    }
    void Insert(int n)
    {
        ado::Connection con;
        con.ConnectionString = connect;
        con.cursorLocation = ado::CursorLocation::Client;
        con.Open();
        con.BeginTrans();
        con.Execute(QString::fromLatin1(kInsert), InsertValues(n));
        con.CommitTrans();
        con.Close();
    }
};

}  // namespace

int main(int argc, char** argv)
{
    rt::PinLocalTimeZone();  // as the program does
    QCoreApplication app(argc, argv);
    const QString built = qEnvironmentVariable("KESTROVA_PROGRAM_DIR") + QStringLiteral("/voravizu");
    const QString base = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    QTemporaryDir dir(base + QStringLiteral("/bench-ado-XXXXXX"));
    const QString file = dir.path() + QStringLiteral("/zaved.ryx");
    if (!QFile::copy(built + QStringLiteral("/zaved.ryx"), file) ||
        !QFile::copy(built + QStringLiteral("/zaved.ini"), dir.path() + QStringLiteral("/zaved.ini"))) {
        std::fprintf(stderr, "bench_ado: no built database under %s\n", qPrintable(built));
        return 1;
    }
    QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const QString password = ado::ReadPasswordSetting(file);
    Layer layer{QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=%1;Jet OLEDB:Database Password=%2;"
                               "User ID=;Persist Security Info=False;")
                    .arg(file, password)};

    // 10,000 rolling-stock rows in one transaction.
    {
        ado::Connection con;
        con.ConnectionString = layer.connect;
        con.Open();
        con.BeginTrans();
        for (int n = 1; n <= 10000; ++n)
            con.Execute(QString::fromLatin1(kInsert), InsertValues(n));
        con.CommitTrans();
        con.Close();
    }
    Plain plain(QFile::encodeName(file), password.toUtf8());
    std::printf("rows read per call: %zu (layer) %zu (plain)\n", layer.Read(), plain.Read());

    int next = 20000;
    const int readRuns = 31, insertRuns = 200;
    auto layerRead = [&] { layer.Read(); };
    auto plainRead = [&] { plain.Read(); };
    auto layerInsert = [&] { layer.Insert(++next); };
    auto plainInsert = [&] { plain.Insert(++next); };

    ado::keycache::SetEnabled(false);
    const auto [slowRead, plainRead1] = SideBySide(readRuns / 3, 1, layerRead, plainRead);
    const auto [slowInsert, plainInsert1] = SideBySide(insertRuns / 5, 5, layerInsert, plainInsert);
    ado::keycache::SetEnabled(true);
    const auto [fastRead, plainRead2] = SideBySide(readRuns, 1, layerRead, plainRead);
    const auto [fastInsert, plainInsert2] = SideBySide(insertRuns, 10, layerInsert, plainInsert);
    // The same statement on a layer connection that stays open: the layer's own cost of a statement.
    ado::Connection open;
    open.ConnectionString = layer.connect;
    open.Open();
    const auto [openRead, plainRead3] = SideBySide(
        readRuns, 1, [&] { open.Execute(QString::fromLatin1(kRead)); }, plainRead);
    open.Close();
    auto openAndClose = [&] {
        ado::Connection con;
        con.ConnectionString = layer.connect;
        con.Open();
        con.Close();
    };
    std::vector<double> openClose;
    for (int i = 0; i < insertRuns; ++i)
        openClose.push_back(Ms(openAndClose));

    // The same after the file changed on disk, so the idle handle cannot serve: a fresh open with the
    // key that was derived once.
    std::vector<double> freshOpenClose;
    const QByteArray encoded = QFile::encodeName(file);
    for (int i = 0; i < insertRuns / 4; ++i) {
        ::utimensat(AT_FDCWD, encoded.constData(), nullptr, 0);
        freshOpenClose.push_back(Ms(openAndClose));
    }
    ado::keycache::SetEnabled(false);
    std::vector<double> slowOpenClose;
    for (int i = 0; i < 5; ++i)
        slowOpenClose.push_back(Ms(openAndClose));
    ado::keycache::SetEnabled(true);

    std::printf("%-50s %10s %10s %8s\n", "median per call (ms)", "layer", "plain", "ratio");
    auto line = [](const char* what, double a, double b, const char* note) {
        std::printf("%-50s %10.3f %10.3f %8.2f %s\n", what, a, b, a / b, note);
    };
    line("before: read 10,000 rows, password at every open", slowRead, plainRead1, "");
    line("before: insert one row, password at every open", slowInsert, plainInsert1, "");
    line("after: read 10,000 rows, key derived once", fastRead, plainRead2, "(target <= 1.5)");
    line("after: insert one row, key derived once", fastInsert, plainInsert2, "(target <= 2)");
    line("read 10,000 rows on a layer connection kept open", openRead, plainRead3, "(values in their kinds)");
    std::printf("%-50s %10.3f\n", "open and close alone, before", Median(slowOpenClose));
    std::printf("%-50s %10.3f\n", "open and close alone, after, file changed", Median(freshOpenClose));
    std::printf("%-50s %10.3f\n", "open and close alone, after", Median(openClose));
    return 0;
}
