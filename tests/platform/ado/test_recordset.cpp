// Reading: the engine's read statements on an empty and on a filled database, recordsets that outlive
// their connection, moving through rows, and values that keep their kind, Null and text.
#include "ado_fixture.h"

#include <QFile>
#include <QLocale>
#include <functional>
#include <limits>
#include <span>

using namespace adotest;

namespace {

// A value stored by other means, and the value it reads as.
struct StoredValue {
    QVariant stored;
    QVariant read;
};

class AdoReading : public Database {
protected:
    // Stores each value of `cases` in `column` of an item of its own and reads the column back: each reads as its
    // case says, of the same type, in a recordset and in a row being read (which `each` sees as well) alike.
    void ExpectReadAs(const QString& column, std::span<const StoredValue> cases,
                      const std::function<void(const ado::Row&)>& each = {})
    {
        int n = 0;
        for (const StoredValue& c : cases)
            Write(QStringLiteral("INSERT INTO tblMain (ItemID, %1) VALUES (?, ?)").arg(column),
                  {QStringLiteral("K-%1").arg(++n, 2, 10, QLatin1Char('0')), c.stored});
        const QString read = QStringLiteral("SELECT %1 FROM tblMain ORDER BY ItemID").arg(column);
        std::vector<QVariant> recordset, rows;
        for (ado::RecordsetPtr rs = Read(read); !rs->AtEOF(); rs->MoveNext())
            recordset.push_back(rs->Fields(0));
        auto con = Open();
        con->ExecuteEach(read, {}, [&](const ado::Row& row) {
            rows.push_back(row.Fields(0));
            if (each)
                each(row);
            return true;
        });
        con->Close();
        ASSERT_EQ(recordset.size(), cases.size());
        ASSERT_EQ(rows.size(), cases.size());
        for (size_t i = 0; i < cases.size(); ++i) {
            SCOPED_TRACE(cases[i].stored.toString().toStdString());
            for (const QVariant& v : {recordset[i], rows[i]}) {
                EXPECT_EQ(v.typeId(), cases[i].read.typeId()) << v.typeName();
                EXPECT_EQ(v.toString(), cases[i].read.toString());  // NaN equals no number, but its text is its own
            }
        }
    }
};

// The read statements exactly as the engine sends them.
const char* const kReadStatements[] = {
    "SELECT * FROM tblOwner;",
    "SELECT * FROM tblMain WHERE Car = 'YES' ORDER BY ItemID;",
    "SELECT * FROM tblMain WHERE Loco = 'YES' ORDER BY ItemID;",
    "SELECT * FROM tblMain WHERE FullSet = 'YES' ORDER BY ItemID;",
    "SELECT * FROM tblMain WHERE Track = 'YES' ORDER BY ItemID;",
    "SELECT * FROM tblMain WHERE Accessory = 'YES' ORDER BY ItemID;",
    "SELECT OwnerID FROM tblOwner;",
    "SELECT ItemID FROM tblMain;",
    "SELECT ItemID FROM tblMain WHERE Car = 'YES';",
    "SELECT ItemID FROM tblMain WHERE Loco = 'YES';",
    "SELECT ItemID FROM tblMain WHERE FullSet = 'YES';",
    "SELECT ItemID FROM tblMain WHERE Track = 'YES';",
    "SELECT ItemID FROM tblMain WHERE Accessory = 'YES';",
    // the reports' plain commands
    "SELECT * FROM tblMain WHERE Car = 'YES' ORDER BY CarType",
    "SELECT * FROM tblMain WHERE Track = 'YES'",
};
const QString kNewItemID = QStringLiteral("SELECT MAX(ID) AS [NewItemID] FROM tblMain");

TEST_F(AdoReading, EmptyDatabaseGivesEmptyRecordsetsAndNullLargestId)
{
    for (const char* sql : kReadStatements) {
        SCOPED_TRACE(sql);
        ado::RecordsetPtr rs = Read(QString::fromLatin1(sql));
        ASSERT_TRUE(rs);
        EXPECT_TRUE(rs->BOF());
        EXPECT_TRUE(rs->AtEOF());
        EXPECT_EQ(rs->RecordCount(), 0);
        EXPECT_GT(rs->FieldCount(), 0);
    }
    ado::RecordsetPtr id = Read(kNewItemID);
    ASSERT_EQ(id->RecordCount(), 1);
    EXPECT_FALSE(id->Fields(QStringLiteral("NewItemID")).isValid());
}

TEST_F(AdoReading, FilledDatabaseGivesRowsOfOneKindInTextOrder)
{
    AddItem(QStringLiteral("Loco"), QStringLiteral("KSL-2"));
    AddItem(QStringLiteral("Car"), QStringLiteral("KSR-3"));
    AddItem(QStringLiteral("Loco"), QStringLiteral("KSL-10"));
    AddItem(QStringLiteral("Track"), QStringLiteral("KST-4"));
    Write(QStringLiteral("INSERT INTO tblOwner (OwnerID, FName, LName, FullName) VALUES (?, ?, ?, ?)"),
          {QStringLiteral("O-1"), QStringLiteral("Ann"), QStringLiteral("Lee"), QStringLiteral("Ann Lee")});

    for (const char* sql : kReadStatements) {
        SCOPED_TRACE(sql);
        EXPECT_TRUE(Read(QString::fromLatin1(sql)));
    }
    EXPECT_EQ(Column(Read(QString::fromLatin1(kReadStatements[2])), QStringLiteral("ItemID")),
              (QStringList{QStringLiteral("KSL-10"), QStringLiteral("KSL-2")}));
    EXPECT_EQ(Column(Read(QStringLiteral("SELECT ItemID FROM tblMain WHERE Car = 'YES';")), QStringLiteral("ItemID")),
              QStringList{QStringLiteral("KSR-3")});
    EXPECT_EQ(Read(QStringLiteral("SELECT ItemID FROM tblMain;"))->RecordCount(), 4);
    EXPECT_TRUE(Read(QString::fromLatin1(kReadStatements[5]))->AtEOF());  // no accessories

    ado::RecordsetPtr id = Read(kNewItemID);
    EXPECT_EQ(id->Fields(QStringLiteral("newitemid")), QVariant::fromValue(qint32(4)));
    ado::RecordsetPtr owner = Read(QStringLiteral("SELECT * FROM tblOwner;"));
    EXPECT_FALSE(owner->BOF() && owner->AtEOF());
    EXPECT_EQ(S(owner->Fields(QStringLiteral("FullName")).toString()), "Ann Lee");
}

// A recordset keeps its rows after the connection is closed and even destroyed; moving past either end
// and reading without a current row are errors, as are unknown field names and a closed recordset.
TEST_F(AdoReading, RecordsetOutlivesConnectionAndMovesLikeAStaticCursor)
{
    for (const char* id : {"KSR-1", "KSR-2", "KSR-3"})
        AddItem(QStringLiteral("Car"), QString::fromLatin1(id));
    ado::RecordsetPtr rs;
    {
        ado::Connection con;
        con.ConnectionString = Connect();
        con.cursorLocation = ado::CursorLocation::Client;
        con.Open();
        con.BeginTrans();
        rs = con.Execute(QStringLiteral("SELECT * FROM tblMain WHERE Car = 'YES' ORDER BY ItemID;"));
        con.CommitTrans();
        rs->DetachConnection();
        con.Close();
    }
    ASSERT_TRUE(rs->Detached());
    EXPECT_EQ(rs->state(), ado::State::Open);
    EXPECT_EQ(rs->RecordCount(), 3);
    EXPECT_FALSE(rs->BOF());
    EXPECT_EQ(rs->AbsolutePosition(), 1);
    EXPECT_EQ(rs->Fields(QStringLiteral("itemid")), QVariant(QStringLiteral("KSR-1")));
    EXPECT_EQ(rs->FieldName(1), QStringLiteral("ItemID"));
    EXPECT_EQ(rs->Fields(1), rs->Fields(QStringLiteral("ITEMID")));

    auto number = [](auto&& step) {
        try {
            step();
        } catch (const rt::RuntimeError& e) {
            return e.number();
        }
        return 0;
    };
    EXPECT_EQ(number([&] { rs->Fields(QStringLiteral("NoSuchField")); }), ado::errItemNotFound);
    EXPECT_EQ(number([&] { rs->Fields(99); }), ado::errItemNotFound);
    rs->MovePrevious();
    EXPECT_TRUE(rs->BOF());
    EXPECT_EQ(number([&] { rs->Fields(QStringLiteral("ItemID")); }), rt::errNoCurrentRecord);
    EXPECT_EQ(number([&] { rs->MovePrevious(); }), rt::errNoCurrentRecord);
    rs->MoveLast();
    EXPECT_EQ(rs->Fields(QStringLiteral("ItemID")), QVariant(QStringLiteral("KSR-3")));
    rs->MoveNext();
    EXPECT_TRUE(rs->AtEOF());
    EXPECT_EQ(rs->AbsolutePosition(), 0);
    EXPECT_EQ(number([&] { rs->MoveNext(); }), rt::errNoCurrentRecord);
    rs->MovePrevious();
    EXPECT_EQ(rs->Fields(QStringLiteral("ItemID")), QVariant(QStringLiteral("KSR-3")));
    rs->MoveFirst();
    EXPECT_EQ(rs->Fields(QStringLiteral("ItemID")), QVariant(QStringLiteral("KSR-1")));

    rs->Close();
    EXPECT_EQ(rs->state(), ado::State::Closed);
    EXPECT_EQ(number([&] { rs->Fields(QStringLiteral("ItemID")); }), ado::errObjectClosed);
    EXPECT_EQ(number([&] { rs->Close(); }), ado::errObjectClosed);

    ado::RecordsetPtr empty = Read(QStringLiteral("SELECT ItemID FROM tblMain WHERE Loco = 'YES';"));
    EXPECT_EQ(number([&] { empty->MoveFirst(); }), rt::errNoCurrentRecord);
    EXPECT_EQ(number([&] { empty->MoveNext(); }), rt::errNoCurrentRecord);
}

// Values come back in their own kind whatever the locale was when they were written and read; Null stays
// apart from the empty text; dates are stored in one locale-free form.
TEST_F(AdoReading, ValuesKeepTheirKindAcrossLocales)
{
    const QDate acquired(2019, 12, 31);
    const QDateTime added(QDate(2024, 2, 29), QTime(23, 59, 58));
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    Write(QStringLiteral("INSERT INTO tblMain (ItemID, CarNumber, Notes, OriginalCost, CurrentValue, TrackLength, "
                         "TrackPieces, DateAccquired, DateAdd, DateMod) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
          {QStringLiteral("KST-1"), QVariant(), QString(), 1234.56, 0.1, QVariant::fromValue(qint16(32767)),
           QVariant::fromValue(qint16(-12)), acquired, added, QVariant()});
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    ado::RecordsetPtr rs = Read(QStringLiteral("SELECT * FROM tblMain WHERE ItemID = ?"), {QStringLiteral("KST-1")});
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    ASSERT_EQ(rs->RecordCount(), 1);

    struct Expect {
        const char* field;
        QMetaType::Type type;
        QVariant value;
    } expects[] = {
        {"ID", QMetaType::Int, QVariant::fromValue(qint32(1))},
        {"ItemID", QMetaType::QString, QStringLiteral("KST-1")},
        {"Notes", QMetaType::QString, QStringLiteral("")},
        {"OriginalCost", QMetaType::Double, QVariant::fromValue(1234.56)},
        {"CurrentValue", QMetaType::Double, QVariant::fromValue(0.1)},
        {"TrackLength", QMetaType::Short, QVariant::fromValue(qint16(32767))},
        {"TrackPieces", QMetaType::Short, QVariant::fromValue(qint16(-12))},
        {"DateAccquired", QMetaType::QDate, acquired},
        {"DateAdd", QMetaType::QDateTime, added},
    };
    for (const Expect& e : expects) {
        SCOPED_TRACE(e.field);
        const QVariant v = rs->Fields(QString::fromLatin1(e.field));
        EXPECT_EQ(v.typeId(), int(e.type)) << v.typeName();
        EXPECT_EQ(v, e.value);
    }
    for (const char* null : {"CarNumber", "DateMod", "RailLine", "AccessoryName"}) {
        SCOPED_TRACE(null);
        EXPECT_FALSE(rs->Fields(QString::fromLatin1(null)).isValid());
    }

    ado::RecordsetPtr stored = Read(QStringLiteral("SELECT DateAccquired || '' AS d, DateAdd || '' AS t, "
                                                   "typeof(Notes) AS n, typeof(CarNumber) AS c FROM tblMain"));
    EXPECT_EQ(S(stored->Fields(QStringLiteral("d")).toString()), "2019-12-31");
    EXPECT_EQ(S(stored->Fields(QStringLiteral("t")).toString()), "2024-02-29T23:59:58");
    EXPECT_EQ(S(stored->Fields(QStringLiteral("n")).toString()), "text");
    EXPECT_EQ(S(stored->Fields(QStringLiteral("c")).toString()), "null");
}

// Values are held as the database stored them and take their kind when read: the column's declared kind
// where there is one, the stored kind otherwise; text that is not in the stored date form stays text.
TEST_F(AdoReading, StoredFormsComeBackInTheirKinds)
{
    Write(QStringLiteral("INSERT INTO tblMain (ItemID, CarNumber, DateAccquired, DateAdd, DateMod) "
                         "VALUES ('KSR-1', x'414243', '31.12.2019', '2024-02-29 23:59:58', '2024-02-29')"));
    Write(QStringLiteral("INSERT INTO tblMain (ItemID, DateAccquired, DateAdd) VALUES ('KSR-2', 20191231, "
                         "'2024-02-29T25:00:00')"));
    ado::RecordsetPtr rs = Read(
        QStringLiteral("SELECT ItemID, CarNumber, DateAccquired, DateAdd, DateMod, 5000000000 AS big, 7 AS small, "
                       "1.5 AS half, x'00ff' AS bytes, NULL AS nothing, '' AS empty FROM tblMain ORDER BY ID"));
    ASSERT_EQ(rs->RecordCount(), 2);

    struct Expect {
        int row;
        const char* field;
        QMetaType::Type type;  // UnknownType: Null
        QVariant value;
    } expects[] = {
        {1, "CarNumber", QMetaType::QString, QStringLiteral("ABC")},  // a blob in a text column reads as text
        {1, "DateAccquired", QMetaType::QString, QStringLiteral("31.12.2019")},
        {1, "DateAdd", QMetaType::QDateTime, QDateTime(QDate(2024, 2, 29), QTime(23, 59, 58))},
        {1, "DateMod", QMetaType::QDateTime, QDateTime(QDate(2024, 2, 29), QTime(0, 0))},
        {1, "big", QMetaType::LongLong, QVariant::fromValue(qint64(5000000000))},
        {1, "small", QMetaType::Int, QVariant::fromValue(qint32(7))},
        {1, "half", QMetaType::Double, QVariant::fromValue(1.5)},
        {1, "bytes", QMetaType::QByteArray, QByteArray("\x00\xff", 2)},
        {1, "nothing", QMetaType::UnknownType, QVariant()},
        {1, "empty", QMetaType::QString, QString()},
        {2, "CarNumber", QMetaType::UnknownType, QVariant()},
        {2, "DateAccquired", QMetaType::Int, QVariant::fromValue(qint32(20191231))},
        {2, "DateAdd", QMetaType::QString, QStringLiteral("2024-02-29T25:00:00")},
    };
    for (const Expect& e : expects) {
        SCOPED_TRACE(std::string(e.field) + " of row " + std::to_string(e.row));
        rs->MoveFirst();
        for (int r = 1; r < e.row; ++r)
            rs->MoveNext();
        const QVariant v = rs->Fields(QString::fromLatin1(e.field));
        EXPECT_EQ(v.typeId(), int(e.type)) << v.typeName();
        EXPECT_EQ(v, e.value);
        EXPECT_EQ(rs->Fields(rs->FieldIndex(QString::fromLatin1(e.field))), v);  // read again, by position
    }
}

// A text stored where an amount belongs (the column is of a real type) reads as the number it spells, and as no
// number at all (NaN) when it spells none, never as the 0 or the leading digits the library would make of it; in a
// recordset and in a row being read alike. A NaN number is stored as Null.
TEST_F(AdoReading, ATextWhereAnAmountBelongsReadsAsNoNumber)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Read as a double, or Null.
    const StoredValue cases[] = {
        {QStringLiteral("NaN"), nan},
        {QStringLiteral("nan"), nan},
        {QStringLiteral("Infinity"), nan},
        {QStringLiteral("-inf"), nan},
        {QStringLiteral("12abc"), nan},
        {QStringLiteral(""), nan},
        {QByteArray("12"), nan},
        {QStringLiteral(" 12.5 "), 12.5},
        {QStringLiteral("1e400"), inf},
        {QStringLiteral("-1e400"), -inf},
        {nan, QVariant()},
    };
    ExpectReadAs(QStringLiteral("OriginalCost"), cases, [](const ado::Row& row) {
        double number = 0;
        if (row.NumberOf(0, &number))
            EXPECT_EQ(QVariant(number).toString(), row.Fields(0).toString());
        else
            EXPECT_TRUE(row.Fields(0).isNull());
    });
}

// A value stored by other means where a 16-bit whole number belongs (track length and pieces) reads as the whole
// number it holds, every digit of it and never wrapped to 16 bits, and as no number at all (NaN) when it holds no
// whole number, never the 0 or the whole part the library would make of it; in a recordset and in a row being read
// alike.
TEST_F(AdoReading, AWholeNumberPastSixteenBitsReadsAsStored)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Read as a whole number of the smallest of 16, 32 and 64 bits that holds it, NaN, or Null.
    const StoredValue cases[] = {
        {QVariant::fromValue(qint16(-32768)), QVariant::fromValue(qint16(-32768))},
        {32767, QVariant::fromValue(qint16(32767))},
        {32768, QVariant::fromValue(qint32(32768))},
        {70000, QVariant::fromValue(qint32(70000))},
        {-40000, QVariant::fromValue(qint32(-40000))},
        {QVariant::fromValue(qint64(5000000000)), QVariant::fromValue(qint64(5000000000))},
        {QVariant::fromValue(std::numeric_limits<qint64>::min()),
         QVariant::fromValue(std::numeric_limits<qint64>::min())},
        {QStringLiteral("70000"), QVariant::fromValue(qint32(70000))},  // taken for a whole number as it is stored
        {QStringLiteral(" 12 "), QVariant::fromValue(qint16(12))},
        {2.0, QVariant::fromValue(qint16(2))},
        {2.5, nan},
        {-0.5, nan},
        {1e20, nan},
        {QStringLiteral("abc"), nan},
        {QStringLiteral("12abc"), nan},
        {QStringLiteral(""), nan},
        {QByteArray("12"), nan},
        {QVariant(), QVariant()},
    };
    ExpectReadAs(QStringLiteral("TrackPieces"), cases);
}

TEST_F(AdoReading, TextRoundTripsWhole)
{
    const QString texts[] = {
        QStringLiteral("O'Brien's ''quoted'' \"car\"; DROP TABLE tblMain; --"),
        QString::fromUtf8("Žluťoučký kůň – 機関車 – 🚂"),
        QString(10000, QLatin1Char('x')) + QString::fromUtf8("é'"),
    };
    int n = 0;
    for (const QString& text : texts)
        Write(QStringLiteral("INSERT INTO tblMain (ItemID, Notes) VALUES (?, ?)"), {QString::number(++n), text});
    ado::RecordsetPtr rs = Read(QStringLiteral("SELECT Notes FROM tblMain ORDER BY ID"));
    ASSERT_EQ(rs->RecordCount(), 3);
    for (const QString& text : texts) {
        EXPECT_EQ(rs->Fields(QStringLiteral("Notes")).toString(), text);
        rs->MoveNext();
    }
}

// Rows and texts beyond one chunk of storage: every row and text reads back whole, a text larger than a
// chunk too, and empty texts (for which nothing is stored) come back empty, not Null, between the others.
TEST_F(AdoReading, ManyRowsAndLargeTextsReadBackWhole)
{
    const int rows = 3000;
    const QString large = QString(300 * 1024, QLatin1Char('y')) + QStringLiteral("end");
    auto con = Open();
    con->BeginTrans();
    for (int n = 1; n <= rows; ++n) {
        const QString notes = n == 1500    ? large
                              : n % 3 == 0 ? QString()
                                           : QStringLiteral("note %1 ").arg(n).repeated(20);
        con->Execute(QStringLiteral("INSERT INTO tblMain (ItemID, Notes, Box, TrackLength) VALUES (?, ?, ?, ?)"),
                     {QStringLiteral("KSR-%1").arg(n, 5, 10, QLatin1Char('0')), notes,
                      n % 2 ? QVariant() : QVariant(QString()), QVariant::fromValue(qint16(n % 1000))});
    }
    con->CommitTrans();
    con->Close();
    ado::RecordsetPtr rs = Read(QStringLiteral("SELECT * FROM tblMain ORDER BY ItemID"));
    ASSERT_EQ(rs->RecordCount(), rows);
    for (int n = 1; n <= rows; ++n, rs->MoveNext()) {
        ASSERT_FALSE(rs->AtEOF());
        const QVariant notes = rs->Fields(QStringLiteral("Notes"));
        ASSERT_EQ(rs->Fields(QStringLiteral("ItemID")).toString(),
                  QStringLiteral("KSR-%1").arg(n, 5, 10, QLatin1Char('0')));
        const QString expected = n == 1500    ? large
                                 : n % 3 == 0 ? QString()
                                              : QStringLiteral("note %1 ").arg(n).repeated(20);
        ASSERT_EQ(notes.toString(), expected);
        ASSERT_EQ(notes.typeId(), QMetaType::QString);
        const QVariant box = rs->Fields(QStringLiteral("Box"));
        ASSERT_EQ(box.isValid(), n % 2 == 0) << n;
        if (n % 2 == 0) {
            ASSERT_EQ(box.typeId(), QMetaType::QString);
        }
        ASSERT_EQ(rs->Fields(QStringLiteral("TrackLength")), QVariant::fromValue(qint16(n % 1000)));
    }
    EXPECT_TRUE(rs->AtEOF());
}

// The database assigns ID, larger than any ID the table has held: deleting the largest row does not
// make its ID come back, while the largest ID read for the next identifier drops to the largest left.
TEST_F(AdoReading, IdAfterDeletingTheLargestRow)
{
    for (const char* id : {"KSL-1", "KSL-2", "KSL-3"})
        AddItem(QStringLiteral("Loco"), QString::fromLatin1(id));
    Write(QStringLiteral("DELETE FROM tblMain WHERE ItemID = ?"), {QStringLiteral("KSL-3")});
    EXPECT_EQ(Read(kNewItemID)->Fields(QStringLiteral("NewItemID")), QVariant::fromValue(qint32(2)));
    AddItem(QStringLiteral("Loco"), QStringLiteral("KSL-3"));
    ado::RecordsetPtr rs = Read(QStringLiteral("SELECT ID FROM tblMain WHERE ItemID = ?"), {QStringLiteral("KSL-3")});
    EXPECT_EQ(rs->Fields(QStringLiteral("ID")), QVariant::fromValue(qint32(4)));
}

// A name finds the first column of that name, whatever the case of either (letters beyond ASCII too);
// a position found once reads the same column in every row.
TEST(AdoRecordsetFromRows, FindsColumnsByNameWithoutRegardToCase)
{
    ado::RecordsetPtr rs = ado::Recordset::FromRows({QStringLiteral("ItemID"), QString::fromUtf8("Größe"),
                                                     QStringLiteral("ITEMID"), QString::fromUtf8("Ärger")},
                                                    {{1, 2, 3, 4}, {5, 6, 7, 8}});
    struct Case {
        const char* name;
        int position;  // -1: no such column
    } cases[] = {
        {"ItemID", 0}, {"itemid", 0}, {"iTeMiD", 0}, {"Größe", 1},    {"GRÖßE", 1}, {"größe", 1},
        {"ärger", 3},  {"ÄRGER", 3},  {"Item", -1},  {"ItemID ", -1}, {"", -1},     {"Arger", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QString::fromUtf8(c.name);
        if (c.position < 0) {
            EXPECT_THROW(rs->FieldIndex(name), rt::RuntimeError);
            EXPECT_THROW(rs->Fields(name), rt::RuntimeError);
            continue;
        }
        EXPECT_EQ(rs->FieldIndex(name), c.position);
        rs->MoveLast();
        EXPECT_EQ(rs->Fields(name), QVariant(5 + c.position));
    }
    try {
        rs->FieldIndex(QStringLiteral("NoSuchField"));
        ADD_FAILURE() << "found";
    } catch (const rt::RuntimeError& e) {
        EXPECT_EQ(e.number(), ado::errItemNotFound);
    }
    rs->Close();
    try {
        rs->FieldIndex(QStringLiteral("ItemID"));
        ADD_FAILURE() << "found on a closed recordset";
    } catch (const rt::RuntimeError& e) {
        EXPECT_EQ(e.number(), ado::errObjectClosed);
    }
}

TEST(AdoRecordsetFromRows, HoldsGivenRowsAndRefusesRaggedOnes)
{
    ado::RecordsetPtr rs = ado::Recordset::FromRows({QStringLiteral("A"), QStringLiteral("B")},
                                                    {{1, QStringLiteral("x")}, {2, QVariant()}});
    EXPECT_EQ(rs->RecordCount(), 2);
    rs->MoveLast();
    EXPECT_FALSE(rs->Fields(QStringLiteral("b")).isValid());
    EXPECT_THROW(ado::Recordset::FromRows({QStringLiteral("A")}, {{1, 2}}), rt::RuntimeError);
}

}  // namespace
