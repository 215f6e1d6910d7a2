// The cost of one engine-style call of the data layer (open, begin, one statement, commit, close) against
// the same statement on one plain connection of the same library that stays open, measured side by side in
// one run: a read of 10,000 rows against two plain reads (one that steps through the rows and looks at each
// value as the library gives it, keeping nothing; one that also keeps every value), and one insert. Prints
// medians, ratios and their targets, and the memory a read's rows hold.
//   bench_ado [folder]    the database goes under `folder` (default: the current folder)
#include "../benchkit.h"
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
#include <fcntl.h>
#include <functional>
#include <malloc.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using Call = std::function<void()>;

double Ms(const Call& call)
{
    const auto start = Clock::now();
    call();
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Median milliseconds of `runs` calls of each, taken in turns of `block` calls (after one call that is not
// counted) so that all see the same machine. (Call by call would make each connection find the file changed
// by the other at every call and reload its pages, which a single writer never meets.)
std::vector<double> SideBySide(int runs, int block, const std::vector<Call>& calls)
{
    std::vector<std::vector<double>> times(calls.size());
    while (int(times[0].size()) < runs) {
        for (size_t c = 0; c < calls.size(); ++c) {
            calls[c]();
            for (int i = 0; i < block; ++i)
                times[c].push_back(Ms(calls[c]));
        }
    }
    std::vector<double> medians;
    for (auto& t : times)
        medians.push_back(benchkit::Median(std::move(t)));
    return medians;
}

// Bytes the heap holds more while what `make` made is alive than before it was made. One call first, so
// that what the library keeps between calls (its page cache) is already there.
template <typename F>
double HeapGrowth(F&& make)
{
    auto used = [] {
        const struct mallinfo2 info = mallinfo2();
        return info.uordblks + info.hblkhd;  // heap and mapped blocks
    };
    make();
    malloc_trim(0);
    const size_t before = used();
    const auto kept = make();
    const size_t after = used();
    return after > before ? double(after - before) : 0;
}

const char* const kRead = "SELECT * FROM tblMain WHERE Car = 'YES' ORDER BY ItemID;";
const char* const kInsert =
    "INSERT INTO tblMain (ItemID, Manufacturer, RailLine, OriginalCost, DateAccquired, DateAdd, "
    "FullSet, Car, Loco, Track, Accessory) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
constexpr int kRows = 10000;

QVariantList InsertValues(int n)
{
    return {QStringLiteral("KSR-%1").arg(n),
            QStringLiteral("Lionel"),
            QStringLiteral("Rail line %1").arg(n % 40),
            12.5,
            QDate(2020, 1, 2),
            QDateTime::currentDateTime(),
            QStringLiteral("NO"),
            QStringLiteral("YES"),
            QStringLiteral("NO"),
            QStringLiteral("NO"),
            QStringLiteral("NO")};
}

// The plain connection: prepared on the spot, in a transaction as the layer's call is.
struct Plain {
    sqlite3* db = nullptr;
    explicit Plain(const QByteArray& path, const QByteArray& password)
    {
        sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
        sqlite3_key(db, password.constData(), int(password.size()));
        sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    }
    ~Plain() { sqlite3_close(db); }

    // Runs the read statement, calling `row` on every row; the number of rows.
    template <typename F>
    size_t Each(F&& row)
    {
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(db, kRead, -1, &stmt, nullptr);
        size_t rows = 0;
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            row(stmt, sqlite3_column_count(stmt));
            ++rows;
        }
        sqlite3_finalize(stmt);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        return rows;
    }

    // Steps through the rows only, reading no value.
    size_t StepOnly()
    {
        return Each([](sqlite3_stmt*, int) {});
    }

    // Steps through the rows and looks at each value as the library gives it, keeping nothing.
    size_t Step()
    {
        size_t seen = 0;
        const size_t rows = Each([&](sqlite3_stmt* stmt, int columns) {
            for (int c = 0; c < columns; ++c) {
                switch (sqlite3_column_type(stmt, c)) {
                case SQLITE_INTEGER: seen += size_t(sqlite3_column_int64(stmt, c)); break;
                case SQLITE_FLOAT: seen += size_t(sqlite3_column_double(stmt, c)); break;
                case SQLITE_NULL: break;
                default: seen += size_t(sqlite3_column_bytes(stmt, c)) + *sqlite3_column_text(stmt, c);
                }
            }
        });
        return seen ? rows : 0;
    }

    // Keeps every value as a QVariant by its storage class, one list per row.
    std::vector<QVariantList> Keep()
    {
        std::vector<QVariantList> rows;
        Each([&](sqlite3_stmt* stmt, int columns) {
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
        });
        return rows;
    }

    void Insert(int n)
    {
        const QVariantList values = InsertValues(n);
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(db, kInsert, -1, &stmt, nullptr);
        for (int i = 0; i < values.size(); ++i) {
            const QVariant& v = values.at(i);
            if (v.typeId() == QMetaType::Double)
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

// The engine's way: a connection opened for the one call, a static recordset detached from it.
struct Layer {
    QString connect;
    ado::RecordsetPtr Read()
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
        return rs;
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
    // The reports' grouping: the rows of one kind in chapters by rail line.
    ado::RecordsetPtr Grouped()
    {
        ado::Connection con;
        con.ConnectionString = connect;
        con.cursorLocation = ado::CursorLocation::Client;
        con.Open();
        ado::RecordsetPtr rs = con.Execute(QStringLiteral(
            " SHAPE {SELECT * FROM tblMain WHERE Car = 'YES' ORDER BY RailLine}  AS cmdRailLine COMPUTE cmdRailLine "
            "BY 'RailLine'"));
        rs->DetachConnection();
        con.Close();
        return rs;
    }
    // Reads `names` of every row of every chapter, by name.
    static size_t ReadChapters(const ado::RecordsetPtr& groups, const QStringList& names)
    {
        size_t valid = 0;
        for (groups->MoveFirst(); !groups->AtEOF(); groups->MoveNext())
            valid += ReadByName(groups->Chapter(QStringLiteral("cmdRailLine")), names);
        return valid;
    }
    static size_t ReadByName(const ado::RecordsetPtr& rs, const QStringList& names)
    {
        size_t valid = 0;
        for (rs->MoveFirst(); !rs->AtEOF(); rs->MoveNext())
            for (const QString& name : names)
                valid += rs->Fields(name).isValid();
        return valid;
    }
    // The same by position, each position found once.
    static size_t ReadByPosition(const ado::RecordsetPtr& rs, const QStringList& names)
    {
        std::vector<int> columns;
        for (const QString& name : names)
            for (int c = 0; c < rs->FieldCount(); ++c)
                if (rs->FieldName(c).compare(name, Qt::CaseInsensitive) == 0) {
                    columns.push_back(c);
                    break;
                }
        size_t valid = 0;
        for (rs->MoveFirst(); !rs->AtEOF(); rs->MoveNext())
            for (int c : columns)
                valid += rs->Fields(c).isValid();
        return valid;
    }
    // Reads every value of every row through the recordset, by position.
    size_t ReadAll(const ado::RecordsetPtr& rs)
    {
        size_t valid = 0;
        for (rs->MoveFirst(); !rs->AtEOF(); rs->MoveNext())
            for (int c = 0; c < rs->FieldCount(); ++c)
                valid += rs->Fields(c).isValid();
        return valid;
    }
};

// Resident memory of the process in kB (VmRSS).
long ResidentKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return -1;
}

void Line(const char* what, double layer, double plain, double target = 0)
{
    const double ratio = layer / plain;
    std::printf("%-56s %9.3f %9.3f %7.2f", what, layer, plain, ratio);
    if (target > 0)
        std::printf("   <= %.1f %s", target, ratio <= target ? "met" : "MISSED");
    std::printf("\n");
}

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
        for (int n = 1; n <= kRows; ++n)
            con.Execute(QString::fromLatin1(kInsert), InsertValues(n));
        con.CommitTrans();
        con.Close();
    }
    Plain plain(QFile::encodeName(file), password.toUtf8());
    std::printf("rows read per call: %ld (layer) %zu (plain, stepping) %zu (plain, keeping)\n",
                layer.Read()->RecordCount(), plain.Step(), plain.Keep().size());

    int next = 20000;
    const int readRuns = 31, insertRuns = 200;
    const std::vector<double> read = SideBySide(readRuns, 1,
                                                {[&] { layer.Read(); }, [&] { plain.Step(); }, [&] { plain.Keep(); },
                                                 [&] { plain.StepOnly(); }, [&] { layer.ReadAll(layer.Read()); }});
    // The pick list's fifteen columns.
    const QStringList listed = QStringList{"ItemID",       "Manufacturer", "RailLine",      "CarType",
                                           "CarNumber",    "Gauge",        "CarColor",      "AccquiredFrom",
                                           "OriginalCost", "CurrentValue", "DateAccquired", "Condition",
                                           "Box",          "Notes",        "DateAdd"};
    const ado::RecordsetPtr held = layer.Read();
    const std::vector<double> fields = SideBySide(readRuns, 1,
                                                  {[&] { Layer::ReadByName(held, listed); },
                                                   [&] { Layer::ReadByPosition(held, listed); }});
    const std::vector<double> grouped = SideBySide(readRuns, 1,
                                                   {[&] { Layer::ReadChapters(layer.Grouped(), listed); },
                                                    [&] { plain.Keep(); }});
    const std::vector<double> insert = SideBySide(insertRuns, 10,
                                                  {[&] { layer.Insert(++next); }, [&] { plain.Insert(++next); }});
    const double layerBytes = HeapGrowth([&] { return layer.Read(); });
    const double plainBytes = HeapGrowth([&] { return plain.Keep(); });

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

    std::printf("%-56s %9s %9s %7s   %s\n", "median per call (ms)", "layer", "plain", "ratio", "target");
    Line("read 10,000 rows; plain read steps, looks at each value", read[0], read[1], 1.5);
    Line("read 10,000 rows; plain read also keeps each value", read[0], read[2], 1.5);
    Line("insert one row", insert[0], insert[1], 2.0);
    Line("read 10,000 rows; plain read steps, reads no value", read[0], read[3]);
    Line("read 10,000 rows and every value; plain read keeps each", read[4], read[2]);
    std::printf("%-56s %9s %9s\n", "", "by name", "by pos.");
    Line("15 fields of 10,000 rows of a recordset", fields[0], fields[1]);
    std::printf("%-56s %9s %9s\n", "", "layer", "plain");
    Line("grouped by rail line, 15 fields read; plain read keeps", grouped[0], grouped[1]);
    std::printf("%-56s %9.0f %9.0f\n", "memory a read holds per row (bytes)", layerBytes / kRows, plainBytes / kRows);
    std::printf("%-56s %9.3f\n", "open and close alone", benchkit::Median(openClose));
    std::printf("%-56s %9.3f\n", "open and close alone, file changed", benchkit::Median(freshOpenClose));

    // A read of many rows, once it has ended, leaves the process no larger than it was: its rows, and the
    // database's sort of them, go back (to the system, or to the small pool of chunks kept for the next read).
    // 30,000 more rows with long notes; each read once first, so that the file's pages are in the cache of the
    // connection kept idle.
    {
        ado::Connection con;
        con.ConnectionString = layer.connect;
        con.Open();
        con.BeginTrans();
        for (int n = 1; n <= 30000; ++n)
            con.Execute(QStringLiteral("INSERT INTO tblMain (ItemID, Car, CarType, Notes) VALUES (?, 'YES', ?, ?)"),
                        {QStringLiteral("KSR-M%1").arg(30001 - n), QStringLiteral("Type %1").arg(n % 97),
                         QStringLiteral("note %1 ").arg(n).repeated(25)});
        con.CommitTrans();
        con.Close();
    }
    std::printf("%-56s %9s %9s   %s\n", "resident memory of a read of about 42,000 rows (MB)", "held", "left",
                "target for what is left");
    for (const char* order : {"ItemID", "CarType"}) {
        const QString statement =
            QStringLiteral("SELECT * FROM tblMain WHERE Car = 'YES' ORDER BY %1;").arg(QLatin1String(order));
        auto read = [&] {
            ado::Connection con;
            con.ConnectionString = layer.connect;
            con.Open();
            ado::RecordsetPtr rs = con.Execute(statement);
            rs->DetachConnection();
            con.Close();
            return rs;
        };
        read();
        const long before = ResidentKb();
        long held = 0;
        {
            const ado::RecordsetPtr rs = read();
            held = ResidentKb() - before;
        }
        const double left = (ResidentKb() - before) / 1024.0;
        std::printf("%-56s %9.1f %9.1f   <= 3 MB: %s\n",
                    qPrintable(QStringLiteral("  ordered by %1").arg(QLatin1String(order))), held / 1024.0, left,
                    left <= 3 ? "met" : "MISSED");
    }
    return 0;
}
