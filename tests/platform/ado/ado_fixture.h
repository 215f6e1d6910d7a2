#pragma once
// A fresh copy of the built collection database (and its password setting) in a temporary folder, and
// the engine's way of talking to it: open, begin, one statement, commit, detach, close.
#include "ado/ado.h"
#include "rt/errors.h"
#include "testsupport/folders.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace adotest {

inline std::string S(const QString& text)
{
    return text.toStdString();
}

class Database : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString file;      // <temp>/voravizu/zaved.ryx
    QString password;  // from the installed setting
    QString source;    // the data source of Connect()

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        const QString built = testsupport::BuiltProgramFolder() + QStringLiteral("/voravizu");
        ASSERT_TRUE(QDir().mkpath(dir.path() + QStringLiteral("/voravizu")));
        file = dir.path() + QStringLiteral("/voravizu/zaved.ryx");
        ASSERT_TRUE(QFile::copy(built + QStringLiteral("/zaved.ryx"), file)) << S(built);
        ASSERT_TRUE(
            QFile::copy(built + QStringLiteral("/zaved.ini"), dir.path() + QStringLiteral("/voravizu/zaved.ini")));
        QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        password = ado::ReadPasswordSetting(file);
        source = dir.path() + QStringLiteral("\\VoraVizu\\ZAVED.ryx");
        ASSERT_FALSE(password.isEmpty());
    }

    // The engine's connection string: program folder, then "\voravizu\zaved.ryx" (spelled in another case
    // here: names match without regard to case).
    QString Connect(const QString& pw) const
    {
        return QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + source +
               QStringLiteral(";Jet OLEDB:Database Password=") + pw +
               QStringLiteral(";User ID=;Persist Security Info=False;");
    }
    QString Connect() const { return Connect(password); }

    std::unique_ptr<ado::Connection> Open() const
    {
        auto con = std::make_unique<ado::Connection>();
        con->ConnectionString = Connect();
        con->cursorLocation = ado::CursorLocation::Client;
        con->Open();
        return con;
    }

    // The engine's read frame: the caller gets a detached recordset after the connection is closed.
    ado::RecordsetPtr Read(const QString& sql, const QVariantList& parameters = {}) const
    {
        auto con = Open();
        con->BeginTrans();
        ado::RecordsetPtr rs = con->Execute(sql, parameters);
        con->CommitTrans();
        if (rs)
            rs->DetachConnection();
        con->Close();
        return rs;
    }

    // The engine's write frame.
    void Write(const QString& sql, const QVariantList& parameters = {}) const
    {
        auto con = Open();
        con->BeginTrans();
        EXPECT_EQ(con->Execute(sql, parameters), nullptr);
        con->CommitTrans();
        con->Close();
    }

    // One item row: kind is the flag column that says "YES".
    void AddItem(const QString& kind, const QString& itemId, const QVariant& railLine = QStringLiteral("Alpha"),
                 double cost = 10.5, double value = 12.25, const QString& carType = QStringLiteral("Boxcar")) const
    {
        QVariantList flags;
        for (const char* flag : {"FullSet", "Car", "Loco", "Track", "Accessory"})
            flags << (kind == QLatin1String(flag) ? QStringLiteral("YES") : QStringLiteral("NO"));
        Write(QStringLiteral("INSERT INTO tblMain (ItemID, Manufacturer, RailLine, CarType, OriginalCost, "
                             "CurrentValue, DateAccquired, DateAdd, FullSet, Car, Loco, Track, Accessory) "
                             "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
              QVariantList{itemId, QStringLiteral("Lionel"), railLine, carType, cost, value, QDate(2020, 5, 17),
                           QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5))} +
                  flags);
    }

    QByteArray Bytes() const { return testsupport::FileBytes(file); }
};

// The items of a one-column recordset, in order.
inline QStringList Column(const ado::RecordsetPtr& rs, const QString& name)
{
    QStringList values;
    if (!rs || rs->RecordCount() == 0)
        return values;
    for (rs->MoveFirst(); !rs->AtEOF(); rs->MoveNext())
        values << rs->Fields(name).toString();
    return values;
}

}  // namespace adotest
