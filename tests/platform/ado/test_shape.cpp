// The data-shaping provider's grouping form: one parent row per distinct rail line, cost and value, in the
// order of the rail lines, each with a chapter holding its item rows.
#include "ado_fixture.h"

using namespace adotest;

namespace {

class AdoShape : public Database {
protected:
    // The reports' own connection: the data-shaping form with the data source relative to the current folder.
    ado::RecordsetPtr RunReportCommand(const QString& sql)
    {
        const QString before = QDir::currentPath();
        QDir::setCurrent(dir.path());
        ado::Connection con;
        con.ConnectionString = QStringLiteral("PROVIDER=MSDataShape;DATA PROVIDER=MICROSOFT.JET.OLEDB.4.0;"
                                              "Data Source=VoraVizu\\zaved.ryx;Persist Security Info=False;"
                                              "Jet OLEDB:Database Password=") +
                               password + QStringLiteral(";");
        con.cursorLocation = ado::CursorLocation::Client;
        ado::RecordsetPtr rs;
        try {
            con.Open();
            rs = con.Execute(sql);
        } catch (...) {
            QDir::setCurrent(before);
            throw;
        }
        QDir::setCurrent(before);
        return rs;
    }
};

const QString kCarGrouping = QStringLiteral(
    " SHAPE {SELECT * FROM tblMain WHERE Car = 'YES' ORDER BY RailLine}  AS cmdRailLine COMPUTE cmdRailLine BY "
    "'RailLine','OriginalCost','CurrentValue'");

TEST_F(AdoShape, GroupsByRailLineCostAndValueInRailLineOrder)
{
    AddItem(QStringLiteral("Car"), QStringLiteral("KSR-1"), QStringLiteral("Santa Fe"), 10, 12);
    AddItem(QStringLiteral("Car"), QStringLiteral("KSR-2"), QStringLiteral("Alton"), 10, 12);
    AddItem(QStringLiteral("Car"), QStringLiteral("KSR-3"), QStringLiteral("Santa Fe"), 10, 12);
    AddItem(QStringLiteral("Car"), QStringLiteral("KSR-4"), QStringLiteral("Santa Fe"), 11, 12);
    AddItem(QStringLiteral("Loco"), QStringLiteral("KSL-5"), QStringLiteral("Santa Fe"), 10, 12);

    ado::RecordsetPtr parent = RunReportCommand(kCarGrouping);
    ASSERT_TRUE(parent);
    ASSERT_EQ(parent->FieldCount(), 4);
    EXPECT_EQ(parent->FieldName(0), QStringLiteral("RailLine"));
    EXPECT_EQ(parent->FieldName(1), QStringLiteral("OriginalCost"));
    EXPECT_EQ(parent->FieldName(2), QStringLiteral("CurrentValue"));
    EXPECT_EQ(parent->FieldName(3), QStringLiteral("cmdRailLine"));
    ASSERT_EQ(parent->RecordCount(), 3);

    // Alton first; then the two Santa Fe groups (their order among themselves is free).
    EXPECT_EQ(parent->Fields(QStringLiteral("RailLine")), QVariant(QStringLiteral("Alton")));
    EXPECT_EQ(Column(parent->Chapter(QStringLiteral("cmdRailLine")), QStringLiteral("ItemID")),
              QStringList{QStringLiteral("KSR-2")});
    QMap<double, QStringList> santaFe;
    for (parent->MoveNext(); !parent->AtEOF(); parent->MoveNext()) {
        EXPECT_EQ(parent->Fields(QStringLiteral("RailLine")), QVariant(QStringLiteral("Santa Fe")));
        EXPECT_EQ(parent->Fields(QStringLiteral("CurrentValue")), QVariant::fromValue(12.0));
        ado::RecordsetPtr child = parent->Chapter(QStringLiteral("CMDRAILLINE"));
        EXPECT_EQ(child->FieldCount(), 28);
        QStringList ids = Column(child, QStringLiteral("ItemID"));
        ids.sort();
        santaFe.insert(parent->Fields(QStringLiteral("OriginalCost")).toDouble(), ids);
    }
    EXPECT_EQ(santaFe.value(10.0), (QStringList{QStringLiteral("KSR-1"), QStringLiteral("KSR-3")}));
    EXPECT_EQ(santaFe.value(11.0), QStringList{QStringLiteral("KSR-4")});

    parent->MoveFirst();
    EXPECT_THROW(parent->Chapter(QStringLiteral("RailLine")), rt::RuntimeError);  // not a chapter column
}

// Rows of one group need not follow each other in the statement: each chapter holds its own rows in the
// statement's order, a Null rail line is a group apart from the empty one, and a position found in one
// chapter reads the same column in every chapter.
TEST_F(AdoShape, ChaptersHoldTheirOwnRowsWhereverTheyComeAndShareColumnPositions)
{
    const QVariant lines[] = {QStringLiteral("Alton"), QVariant(), QStringLiteral("Santa Fe"), QString()};
    for (int n = 1; n <= 12; ++n)
        AddItem(QStringLiteral("Car"), QStringLiteral("KSR-%1").arg(n, 2, 10, QLatin1Char('0')), lines[n % 4]);

    ado::RecordsetPtr parent = RunReportCommand(QStringLiteral(
        " SHAPE {SELECT * FROM tblMain WHERE Car = 'YES' ORDER BY ItemID}  AS cmdRailLine COMPUTE cmdRailLine BY "
        "'RailLine'"));
    // Rows without a value form one group, whether stored as Null or as "".
    ASSERT_EQ(parent->RecordCount(), 3);
    const int itemId = parent->Chapter(QStringLiteral("cmdRailLine"))->FieldIndex(QStringLiteral("itemid"));
    const QVariant groupLine[] = {QVariant(), QStringLiteral("Santa Fe"), QStringLiteral("Alton")};
    const QStringList expected[] = {
        {"KSR-01", "KSR-03", "KSR-05", "KSR-07", "KSR-09", "KSR-11"},
        {"KSR-02", "KSR-06", "KSR-10"},
        {"KSR-04", "KSR-08", "KSR-12"},
    };
    int g = 0;
    for (parent->MoveFirst(); !parent->AtEOF(); parent->MoveNext(), ++g) {
        SCOPED_TRACE(g);
        EXPECT_EQ(parent->Fields(QStringLiteral("RailLine")), groupLine[g]);
        ado::RecordsetPtr child = parent->Chapter(QStringLiteral("cmdRailLine"));
        QStringList ids;
        for (child->MoveFirst(); !child->AtEOF(); child->MoveNext())
            ids << child->Fields(itemId).toString();
        EXPECT_EQ(ids, expected[g]);
    }
}

TEST_F(AdoShape, EmptyKindPlainCommandsAndMalformedShapes)
{
    ado::RecordsetPtr none = RunReportCommand(kCarGrouping);
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->BOF() && none->AtEOF());
    EXPECT_EQ(none->FieldCount(), 4);

    AddItem(QStringLiteral("Car"), QStringLiteral("KSR-1"));
    EXPECT_EQ(
        RunReportCommand(QStringLiteral("SELECT * FROM tblMain WHERE Car = 'YES' ORDER BY CarType"))->RecordCount(), 1);

    for (const char* bad : {
             " SHAPE {SELECT * FROM tblMain}  AS a COMPUTE b BY 'RailLine'",
             " SHAPE {SELECT * FROM tblMain}  AS a COMPUTE a BY 'NoSuchColumn'",
             " SHAPE SELECT * FROM tblMain",
         }) {
        SCOPED_TRACE(bad);
        try {
            RunReportCommand(QString::fromLatin1(bad));
            ADD_FAILURE() << "accepted";
        } catch (const rt::RuntimeError& e) {
            EXPECT_EQ(e.number(), ado::errRejected);
        }
    }
}

}  // namespace
