// The engine's methods: the statement of each, with the values bound to its placeholders.
#include "engine.h"

#include "rt/errors.h"
#include "rt/format.h"

#include <QDateTime>
#include <cmath>
#include <optional>

namespace zaved {

namespace {

constexpr int kSubscriptOutOfRange = 9;

// Kinds of item, in the column order of their flags.
enum class Kind { FullSet, Car, Loco, Track, Accessory };

// The five flag pieces, "'YES'," for `kind` and "'NO'," for the others.
QString FlagPieces(Kind kind)
{
    QString pieces;
    for (Kind k : {Kind::FullSet, Kind::Car, Kind::Loco, Kind::Track, Kind::Accessory})
        pieces += (k == kind) ? QStringLiteral("'YES',") : QStringLiteral("'NO',");
    return pieces;
}

// The failure of a call that names a method with no statement of its own (error 5, invalid call).
ado::Error InvalidCall()
{
    const rt::RuntimeError invalid(5);
    return {invalid.number(), invalid.description(), 0};
}

// Slot `slot` of the caller's arrays; a slot the array does not hold is a failure of the call.
QVariant Text(const QStringList& strText, qsizetype slot)
{
    if (slot >= strText.size())
        rt::Raise(kSubscriptOutOfRange);
    return BoundText(strText.at(slot));
}

// The amount of slot `slot`. Not a number and the infinities are no amounts: the database would keep them as
// a blank or as an endless value.
QVariant Money(double amount, size_t slot)
{
    if (!std::isfinite(amount))
        rt::Raise(rt::errOverflow,
                  QStringLiteral("The %1 amount is not a finite number; nothing was saved.")
                      .arg(slot == 0 ? QStringLiteral("OriginalCost") : QStringLiteral("CurrentValue")));
    return QVariant(amount);
}

QVariant Money(const std::vector<double>& sngMoney, size_t slot)
{
    if (slot >= sngMoney.size())
        rt::Raise(kSubscriptOutOfRange);
    return Money(sngMoney[slot], slot);
}

QVariant Whole(const std::vector<int16_t>& intNumbers, size_t slot)
{
    if (slot >= intNumbers.size())
        rt::Raise(kSubscriptOutOfRange);
    return QVariant::fromValue<qint16>(intNumbers[slot]);
}

// The date acquired: none (a null date, stored as Null), or a day from the first to the last that the forms'
// date pickers show. Any other would be stored as a text that no form loads as a date again.
QVariant Day(const QDate& datDate)
{
    if (datDate.isValid() && !rt::InDateRange(datDate))
        rt::Raise(rt::errOverflow,
                  QStringLiteral("The DateAccquired date %1 is outside the dates from %2 to %3 that "
                                 "the forms show; nothing was saved.")
                      .arg(rt::ShortDate(datDate), rt::ShortDate(rt::kFirstDate), rt::ShortDate(rt::kLastDate)));
    return QVariant(datDate);
}

// The current date and time, to the whole second.
QVariant Now()
{
    return QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch());
}

// -- locomotives, rolling stock and full sets (LocoCarSetSlots)

Engine::Statement InsertLocoCarSet(Kind kind, const QStringList& t, const QDate& datDate, const std::vector<double>& m)
{
    const QString number = (kind == Kind::FullSet) ? QStringLiteral("SetNumber") : QStringLiteral("CarNumber");
    Engine::Statement s;
    s.sql = QStringLiteral("INSERT INTO tblMain (ItemID,Manufacturer,RailLine,CarType,") + number +
            QStringLiteral(",Gauge,Curve,CarColor,AccquiredFrom,OriginalCost,") +
            QStringLiteral("CurrentValue,DateAccquired,DateAdd,FullSet,Car,") +
            QStringLiteral("Loco,Track,Accessory,Condition,Box,Notes) VALUES (") +
            QStringLiteral("?,?,?,?,?,?,?,?,?,?,?,?,?,") + FlagPieces(kind) + QStringLiteral("?,?,?);");
    s.values = {Text(t, 0), Text(t, 1),  Text(t, 2),  Text(t, 3),   Text(t, 4), Text(t, 5),  Text(t, 6),  Text(t, 7),
                Text(t, 8), Money(m, 0), Money(m, 1), Day(datDate), Now(),      Text(t, 10), Text(t, 11), Text(t, 9)};
    return s;
}

// The SET list of an update. A text slot that holds a null text, and an amount slot that holds no amount,
// leave their column as stored: the forms pass them for a field the user has not changed, so that a save
// changes nothing the user did not (blanks at the ends, Null or the empty text, an amount's every decimal
// stay as they were).
class Assignments {
public:
    Assignments(const char* table, const QStringList& t) : table_(table), t_(t) { }

    Assignments& Value(const char* column, const QVariant& value)
    {
        columns_ << QString::fromLatin1(column) + QStringLiteral(" = ?");
        values_ << value;
        return *this;
    }
    Assignments& TextOf(const char* column, qsizetype slot)
    {
        const QVariant value = Text(t_, slot);  // a missing slot fails the call
        if (!t_.at(slot).isNull())
            Value(column, value);
        return *this;
    }
    Assignments& AmountOf(const char* column, const std::vector<std::optional<double>>& m, size_t slot)
    {
        if (slot >= m.size())
            rt::Raise(kSubscriptOutOfRange);
        if (m[slot])
            Value(column, Money(*m[slot], slot));
        return *this;
    }
    // The statement, DateMod set to now, for the row of `keySlot`'s ItemID (every row without one).
    Engine::Statement Where(qsizetype keySlot = -1)
    {
        Value("DateMod", Now());
        Engine::Statement s;
        s.sql = QStringLiteral("UPDATE %1 SET ").arg(QLatin1String(table_)) + columns_.join(QLatin1Char(','));
        if (keySlot >= 0) {
            s.sql += QStringLiteral(" WHERE ItemID = ?");
            values_ << Text(t_, keySlot);
        }
        s.sql += QLatin1Char(';');
        s.values = values_;
        return s;
    }

private:
    const char* table_;
    const QStringList& t_;
    QStringList columns_;
    QVariantList values_;
};

Engine::Statement UpdateLocoCarSet(bool set, const QStringList& t, const QDate& datDate,
                                   const std::vector<std::optional<double>>& m)
{
    Assignments a("tblMain", t);
    a.TextOf("Manufacturer", 1).TextOf("RailLine", 2).TextOf("CarType", 3).TextOf(set ? "SetNumber" : "CarNumber", 4);
    a.TextOf("Gauge", 5).TextOf("Curve", 6).TextOf("CarColor", 7).TextOf("AccquiredFrom", 8);
    a.AmountOf("OriginalCost", m, 0).AmountOf("CurrentValue", m, 1).Value("DateAccquired", Day(datDate));
    a.TextOf("Condition", 10).TextOf("Box", 11).TextOf("Notes", 9);
    return a.Where(0);
}

// -- track (TrackSlots)

Engine::Statement InsertTrack(const QStringList& t, const QDate& datDate, const std::vector<double>& m,
                              const std::vector<int16_t>& n)
{
    Engine::Statement s;
    s.sql = QStringLiteral("INSERT INTO tblMain (ItemID,Manufacturer,Gauge,TrackType,") +
            QStringLiteral("TrackLength,TrackPieces,AccquiredFrom,OriginalCost,") +
            QStringLiteral("CurrentValue,DateAccquired,DateAdd,FullSet,Car,") +
            QStringLiteral("Loco,Track,Accessory,Condition) VALUES (") + QStringLiteral("?,?,?,?,?,?,?,?,?,?,?,") +
            FlagPieces(Kind::Track) + QStringLiteral("?);");
    s.values = {Text(t, 5), Text(t, 0),  Text(t, 1),  Text(t, 2),   Whole(n, 0), Whole(n, 1),
                Text(t, 3), Money(m, 0), Money(m, 1), Day(datDate), Now(),       Text(t, 4)};
    return s;
}

Engine::Statement UpdateTrackRow(const QStringList& t, const QDate& datDate,
                                 const std::vector<std::optional<double>>& m, const std::vector<int16_t>& n)
{
    Assignments a("tblMain", t);
    a.TextOf("Manufacturer", 0).TextOf("Gauge", 1).TextOf("TrackType", 2);
    a.Value("TrackLength", Whole(n, 0)).Value("TrackPieces", Whole(n, 1)).TextOf("AccquiredFrom", 3);
    a.AmountOf("OriginalCost", m, 0).AmountOf("CurrentValue", m, 1).Value("DateAccquired", Day(datDate));
    a.TextOf("Condition", 4);
    return a.Where(5);
}

// -- accessories (AccessoryAddSlots, AccessoryUpdateSlots)

Engine::Statement InsertAccessory(const QStringList& t, const QDate& datDate, const std::vector<double>& m)
{
    Engine::Statement s;
    s.sql = QStringLiteral("INSERT INTO tblMain (ItemID,AccessoryName,Manufacturer,Gauge,") +
            QStringLiteral("AccquiredFrom,Notes,OriginalCost,CurrentValue,") +
            QStringLiteral("DateAccquired,DateAdd,FullSet,Car,Loco,Track,") +
            QStringLiteral("Accessory,Condition,Box) VALUES (") + QStringLiteral("?,?,?,?,?,?,?,?,?,?,") +
            FlagPieces(Kind::Accessory) + QStringLiteral("?,?);");
    s.values = {Text(t, 0),  Text(t, 1),  Text(t, 2),   Text(t, 3), Text(t, 4), Text(t, 5),
                Money(m, 0), Money(m, 1), Day(datDate), Now(),      Text(t, 6), Text(t, 7)};
    return s;
}

Engine::Statement UpdateAccessoryRow(const QStringList& t, const QDate& datDate,
                                     const std::vector<std::optional<double>>& m)
{
    Assignments a("tblMain", t);
    a.TextOf("AccessoryName", 1).TextOf("Manufacturer", 2).TextOf("Gauge", 3).TextOf("AccquiredFrom", 4);
    a.AmountOf("OriginalCost", m, 0).AmountOf("CurrentValue", m, 1).Value("DateAccquired", Day(datDate));
    a.TextOf("Condition", 5).TextOf("Notes", 6).TextOf("Box", 7);
    return a.Where(0);
}

// -- the owner profile (OwnerSlots)

Engine::Statement InsertOwner(const QStringList& t)
{
    Engine::Statement s;
    s.sql = QStringLiteral("INSERT INTO tblOwner (OwnerID,LName,FName,Address,") +
            QStringLiteral("City,State,Zip,Email,FullName,DateAdd) VALUES (") + QStringLiteral("?,?,?,?,?,?,?,?,?,?);");
    s.values = {Text(t, 8), Text(t, 0), Text(t, 1), Text(t, 2), Text(t, 3),
                Text(t, 4), Text(t, 5), Text(t, 6), Text(t, 7), Now()};
    return s;
}

Engine::Statement UpdateOwnerRow(const QStringList& t)
{
    // Every row of tblOwner: the table holds the one profile, so the statement needs no key.
    Assignments a("tblOwner", t);
    a.TextOf("LName", 0).TextOf("FName", 1).TextOf("FullName", 7).TextOf("Address", 2).TextOf("City", 3);
    a.TextOf("State", 4).TextOf("Zip", 5).TextOf("Email", 6);
    return a.Where();
}

// The columns of tblMain, as the table spells them.
const char* const kItemColumns[] = {
    "ID",        "ItemID",  "Manufacturer", "RailLine",      "CarType",      "CarNumber",    "SetNumber",
    "Gauge",     "Curve",   "CarColor",     "AccquiredFrom", "OriginalCost", "CurrentValue", "DateAccquired",
    "DateAdd",   "DateMod", "FullSet",      "Car",           "Loco",         "Track",        "Accessory",
    "Condition", "Box",     "Notes",        "TrackType",     "TrackLength",  "TrackPieces",  "AccessoryName",
};

// The LoadEdit and LoadDelete methods: each reads the rows of one kind, in the text order of ItemID. Each
// LoadDelete method runs the statement of the LoadEdit method of its kind.
struct LoadRead {
    ado::RecordsetPtr (_Engine::*method)();
    const char* name;  // as its failure message names it
    const char* flag;  // the kind's flag column
};
const LoadRead kLoadReads[] = {
    {.method = &_Engine::LoadEditCar, .name = "LoadEditCar", .flag = "Car"},
    {.method = &_Engine::LoadEditLoco, .name = "LoadEditLoco", .flag = "Loco"},
    {.method = &_Engine::LoadEditSet, .name = "LoadEditSet", .flag = "FullSet"},
    {.method = &_Engine::LoadEditTrack, .name = "LoadEditTrack", .flag = "Track"},
    {.method = &_Engine::LoadEditAccessory, .name = "LoadEditAccessory", .flag = "Accessory"},
    {.method = &_Engine::LoadDeleteLoco, .name = "LoadDeleteLoco", .flag = "Loco"},
    {.method = &_Engine::LoadDeleteCar, .name = "LoadDeleteCar", .flag = "Car"},
    {.method = &_Engine::LoadDeleteTrack, .name = "LoadDeleteTrack", .flag = "Track"},
    {.method = &_Engine::LoadDeleteAccessory, .name = "LoadDeleteAccessory", .flag = "Accessory"},
    {.method = &_Engine::LoadDeleteSet, .name = "LoadDeleteSet", .flag = "FullSet"},
};

const LoadRead* LoadReadOf(ado::RecordsetPtr (_Engine::*method)())
{
    for (const LoadRead& read : kLoadReads)
        if (read.method == method)
            return &read;
    return nullptr;
}

// "SELECT <columns> FROM tblMain WHERE <flag> = 'YES' ORDER BY ItemID;"
QString LoadSelect(const LoadRead& read, const QString& columns)
{
    return QStringLiteral("SELECT ") + columns + QStringLiteral(" FROM tblMain WHERE ") + QLatin1String(read.flag) +
           QStringLiteral(" = 'YES' ORDER BY ItemID;");
}

// The columns of tblMain among `fields` (names compared without regard to case, as the database compares
// them), each once, spelled as the table spells them; a name that is no column is left out.
QString KnownColumns(const QStringList& fields)
{
    QStringList columns;
    for (const QString& field : fields)
        for (const char* column : kItemColumns)
            if (field.compare(QLatin1String(column), Qt::CaseInsensitive) == 0 &&
                !columns.contains(QLatin1String(column)))
                columns << QLatin1String(column);
    return columns.join(QLatin1Char(','));
}

}  // namespace

// -- adds

bool Engine::AddCar(QStringList& strText, QDate& datDate, std::vector<double>& sngMoney)
{
    // AddCar alone first closes a connection that an earlier call may have left open.
    return Write(
        {"AddCar", "AddCar - DLL Function"}, [&] { return InsertLocoCarSet(Kind::Car, strText, datDate, sngMoney); },
        true);
}

bool Engine::AddLoco(QStringList& strText, QDate& datDate, std::vector<double>& sngMoney)
{
    return Write({"AddLoco", "AddLoco - DLL Function"},
                 [&] { return InsertLocoCarSet(Kind::Loco, strText, datDate, sngMoney); });
}

bool Engine::AddSet(QStringList& strText, QDate& datDate, std::vector<double>& sngMoney)
{
    return Write({"AddSet", "AddSet - DLL Function"},
                 [&] { return InsertLocoCarSet(Kind::FullSet, strText, datDate, sngMoney); });
}

bool Engine::AddTrack(QStringList& strText, QDate& datDate, std::vector<double>& sngMoney,
                      std::vector<int16_t>& intNumbers)
{
    return Write({"AddTrack", "AddTrack - DLL Function"},
                 [&] { return InsertTrack(strText, datDate, sngMoney, intNumbers); });
}

bool Engine::AddAccessory(QStringList& strText, QDate& datDate, std::vector<double>& sngMoney)
{
    return Write({"AddAccessory", "AddAccessory - DLL Function"},
                 [&] { return InsertAccessory(strText, datDate, sngMoney); });
}

// -- updates (the row is found by its ItemID alone, whatever its kind; none found, nothing is done)

bool Engine::UpdateCar(QStringList& strText, QDate& datDate, std::vector<std::optional<double>>& sngMoney)
{
    return Write({.name = "UpdateCar", .placeLine = "UpdateCar - DLL Function", .needsRow = true},
                 [&] { return UpdateLocoCarSet(false, strText, datDate, sngMoney); });
}

bool Engine::UpdateLoco(QStringList& strText, QDate& datDate, std::vector<std::optional<double>>& sngMoney)
{
    return Write({.name = "UpdateLoco", .placeLine = "UpdateLoco - DLL Function", .needsRow = true},
                 [&] { return UpdateLocoCarSet(false, strText, datDate, sngMoney); });
}

bool Engine::UpdateSet(QStringList& strText, QDate& datDate, std::vector<std::optional<double>>& sngMoney)
{
    return Write({.name = "UpdateSet", .placeLine = "UpdateSet - DLL Function", .needsRow = true},
                 [&] { return UpdateLocoCarSet(true, strText, datDate, sngMoney); });
}

bool Engine::UpdateTrack(QStringList& strText, QDate& datDate, std::vector<std::optional<double>>& sngMoney,
                         std::vector<int16_t>& intNumbers)
{
    return Write({.name = "UpdateTrack", .placeLine = "UpdateTrack - DLL Function", .needsRow = true},
                 [&] { return UpdateTrackRow(strText, datDate, sngMoney, intNumbers); });
}

bool Engine::UpdateAccessory(QStringList& strText, QDate& datDate, std::vector<std::optional<double>>& sngMoney)
{
    return Write({.name = "UpdateAccessory", .placeLine = "UpdateAccessory - DLL Function", .needsRow = true},
                 [&] { return UpdateAccessoryRow(strText, datDate, sngMoney); });
}

// -- the owner profile

bool Engine::AddOwner(QStringList& strText)
{
    return Write({"AddOwner", "AddOwner - DLL Function"}, [&] { return InsertOwner(strText); });
}

bool Engine::UpdateOwner(QStringList& strText)
{
    // A log that this failure creates has 13 blanks before its title.
    return Write({"UpdateOwner", "UpdateOwner - DLL Function", 13}, [&] { return UpdateOwnerRow(strText); });
}

// -- deletes (the question is asked inside the open transaction, also when no row was found; then nothing is
// done)

bool Engine::DeleteCar(QString& strID)
{
    return Delete({.name = "DeleteCar", .placeLine = "Delete Car - DLL Function", .needsRow = true},
                  "Delete this Rolling Stock Record?", strID);
}

bool Engine::DeleteLoco(QString& strID)
{
    return Delete({.name = "DeleteLoco", .placeLine = "Delete Loco - DLL Function", .needsRow = true},
                  "Delete this Locomotive Record?", strID);
}

bool Engine::DeleteSet(QString& strID)
{
    return Delete({.name = "DeleteSet", .placeLine = "Delete Full Set - DLL Function", .needsRow = true},
                  "Delete this Full Set Record?", strID);
}

bool Engine::DeleteTrack(QString& strID)
{
    return Delete({.name = "DeleteTrack", .placeLine = "Delete Track - DLL Function", .needsRow = true},
                  "Delete this Track Record?", strID);
}

bool Engine::DeleteAccessory(QString& strID)
{
    return Delete({.name = "DeleteAccessory", .placeLine = "Delete Accessory - DLL Function", .needsRow = true},
                  "Delete this Accessory Record?", strID);
}

// -- reads that report their failures

ado::RecordsetPtr Engine::GetNewItemID()
{
    return ReadReported("GetNewItemID", QStringLiteral("SELECT MAX(ID) AS [NewItemID] FROM tblMain"), true);
}

ado::RecordsetPtr Engine::Load(ado::RecordsetPtr (_Engine::*method)())
{
    const LoadRead& read = *LoadReadOf(method);
    return ReadReported(read.name, LoadSelect(read, QStringLiteral("*")));
}

bool Engine::LoadEach(ado::RecordsetPtr (_Engine::*load)(), const QStringList& fields, const ado::RowSink& sink)
{
    // The statement of `load` with only the columns the reader takes: the same rows in the same order, and
    // nothing read, sorted or handed over that the reader would leave.
    const LoadRead* read = LoadReadOf(load);
    if (!read) {
        readFailure_ = InvalidCall();
        return false;
    }
    QString columns = KnownColumns(fields);
    if (columns.isEmpty())
        columns = QStringLiteral("ItemID");  // rows that show no column of the table still count
    return ReadEachReported(read->name, LoadSelect(*read, columns), sink);
}

ado::RecordsetPtr Engine::LoadEditCar()
{
    return Load(&_Engine::LoadEditCar);
}
ado::RecordsetPtr Engine::LoadEditLoco()
{
    return Load(&_Engine::LoadEditLoco);
}
ado::RecordsetPtr Engine::LoadEditSet()
{
    return Load(&_Engine::LoadEditSet);
}
ado::RecordsetPtr Engine::LoadEditTrack()
{
    return Load(&_Engine::LoadEditTrack);
}
ado::RecordsetPtr Engine::LoadEditAccessory()
{
    return Load(&_Engine::LoadEditAccessory);
}
ado::RecordsetPtr Engine::LoadDeleteLoco()
{
    return Load(&_Engine::LoadDeleteLoco);
}
ado::RecordsetPtr Engine::LoadDeleteCar()
{
    return Load(&_Engine::LoadDeleteCar);
}
ado::RecordsetPtr Engine::LoadDeleteTrack()
{
    return Load(&_Engine::LoadDeleteTrack);
}
ado::RecordsetPtr Engine::LoadDeleteAccessory()
{
    return Load(&_Engine::LoadDeleteAccessory);
}
ado::RecordsetPtr Engine::LoadDeleteSet()
{
    return Load(&_Engine::LoadDeleteSet);
}

// -- reads that fail silently

ado::RecordsetPtr Engine::LoadOwner()
{
    return ReadSilently(QStringLiteral("SELECT * FROM tblOwner;"));
}

namespace {
// The Refresh methods' statements, without their closing ";".
struct RefreshRead {
    ado::RecordsetPtr (_Engine::*method)();
    const char* select;
};
const RefreshRead kRefreshReads[] = {
    {&_Engine::RefreshOwner, "SELECT OwnerID FROM tblOwner"},
    {&_Engine::RefreshTrains, "SELECT ItemID FROM tblMain"},
    {&_Engine::RefreshCars, "SELECT ItemID FROM tblMain WHERE Car = 'YES'"},
    {&_Engine::RefreshLocos, "SELECT ItemID FROM tblMain WHERE Loco = 'YES'"},
    {&_Engine::RefreshSets, "SELECT ItemID FROM tblMain WHERE FullSet = 'YES'"},
    {&_Engine::RefreshTracks, "SELECT ItemID FROM tblMain WHERE Track = 'YES'"},
    {&_Engine::RefreshAccessory, "SELECT ItemID FROM tblMain WHERE Accessory = 'YES'"},
};

const char* RefreshSelect(ado::RecordsetPtr (_Engine::*method)())
{
    for (const RefreshRead& read : kRefreshReads)
        if (read.method == method)
            return read.select;
    return nullptr;
}
}  // namespace

ado::RecordsetPtr Engine::RefreshOwner()
{
    return ReadSilently(QLatin1String(RefreshSelect(&_Engine::RefreshOwner)) + QLatin1Char(';'));
}
ado::RecordsetPtr Engine::RefreshTrains()
{
    return ReadSilently(QLatin1String(RefreshSelect(&_Engine::RefreshTrains)) + QLatin1Char(';'));
}
ado::RecordsetPtr Engine::RefreshCars()
{
    return ReadSilently(QLatin1String(RefreshSelect(&_Engine::RefreshCars)) + QLatin1Char(';'));
}
ado::RecordsetPtr Engine::RefreshLocos()
{
    return ReadSilently(QLatin1String(RefreshSelect(&_Engine::RefreshLocos)) + QLatin1Char(';'));
}
ado::RecordsetPtr Engine::RefreshSets()
{
    return ReadSilently(QLatin1String(RefreshSelect(&_Engine::RefreshSets)) + QLatin1Char(';'));
}
ado::RecordsetPtr Engine::RefreshTracks()
{
    return ReadSilently(QLatin1String(RefreshSelect(&_Engine::RefreshTracks)) + QLatin1Char(';'));
}
ado::RecordsetPtr Engine::RefreshAccessory()
{
    return ReadSilently(QLatin1String(RefreshSelect(&_Engine::RefreshAccessory)) + QLatin1Char(';'));
}

ado::RecordsetPtr Engine::RefreshFirst(ado::RecordsetPtr (_Engine::*refresh)())
{
    // The database stops at the first row it finds, rather than reading every item to tell that one exists.
    const char* select = RefreshSelect(refresh);
    if (!select) {
        readFailure_ = InvalidCall();
        return nullptr;
    }
    return ReadSilently(QLatin1String(select) + QLatin1String(" LIMIT 1;"));
}

ado::RecordsetPtr Engine::RefreshItem(const QString& strID)
{
    // RefreshTrains's statement for one ItemID, found as the updates and deletes find their row: by the
    // index on ItemID, the key bound as they bind it.
    return ReadSilently(QLatin1String(RefreshSelect(&_Engine::RefreshTrains)) +
                            QLatin1String(" WHERE ItemID = ? LIMIT 1;"),
                        {BoundText(strID)});
}

}  // namespace zaved
