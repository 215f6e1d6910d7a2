#pragma once
// Tests of the list forms: items of every kind stored through the engine, rows read back through the data
// layer, and the list helpers that click and read a pick list.
#include "MainWindowFixture.h"
#include "forms/ItemPickList.h"

#include <QDate>
#include <QVariantMap>

inline Expected ErrorBox(const QString& prefix)
{
    Expected e{prefix, "Kestrova", rt::Icon::None, rt::Buttons::OK, rt::DefaultButton::First, rt::Answer::OK};
    e.promptPrefixOnly = true;
    return e;
}
// Clicks the list row whose ID is `id` (nullptr: the empty area below the rows).
inline void ClickRow(picklist::ListView* list, const QString& id)
{
    QPoint at(5, list->viewport()->height() - 3);
    for (int i = 0; i < list->rowCount(); ++i)
        if (list->row(i)->key() == id) {
            const QModelIndex index = list->model()->index(i, 0);
            list->scrollTo(index);  // a row below the list's foot is brought into view, as a user scrolls to it
            at = QPoint(5, list->visualRect(index).center().y());
        }
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
}
inline QStringList Column(picklist::ListView* list, int column)
{
    QStringList texts;
    for (int i = 0; i < list->rowCount(); ++i)
        texts << list->row(i)->text(column);
    return texts;
}

// A main window whose forms store and list items of every kind.
class ItemFixture : public MainWindowFixture {
public:
    enum class Kind { Loco, Car, Set };

protected:
    // An item of the locomotive, rolling-stock or full-set kind, stored through the engine.
    void StoreItem(Kind kind, const QString& id, const QString& manufacturer, const QString& railLine, double cost,
                   const QString& box = "YES", const QDate& date = QDate(2024, 3, 5))
    {
        QStringList t(13, QString());
        t[0] = id;
        t[1] = manufacturer;
        t[2] = railLine;
        t[3] = kind == Kind::Car ? "Caboose" : "Diesel";
        t[4] = "77";
        t[5] = "HO Gauge";
        t[6] = "O-31";
        t[7] = "Red";
        t[8] = "Train Show";
        t[9] = "Some notes";
        t[10] = "Good";
        t[11] = box;
        QDate d = date;
        std::vector<double> money = {cost, 20.0, 0.0};
        bool ok = kind == Kind::Loco  ? objEngine->AddLoco(t, d, money)
                  : kind == Kind::Car ? objEngine->AddCar(t, d, money)
                                      : objEngine->AddSet(t, d, money);
        ASSERT_TRUE(ok) << id.toStdString();
    }
    void StoreTrack(const QString& id, const QString& manufacturer, int16_t length, double cost)
    {
        QStringList t(7, QString());
        t[0] = manufacturer;
        t[1] = "HO Gauge";
        t[2] = "Flex";
        t[3] = "Hobby Shop";
        t[4] = "Good";
        t[5] = id;
        QDate d(2024, 3, 5);
        std::vector<double> money = {cost, 10.0, 0.0};
        std::vector<int16_t> numbers = {length, 6, 0};
        ASSERT_TRUE(objEngine->AddTrack(t, d, money, numbers));
    }
    void StoreAccessory(const QString& id, const QString& name, double cost, const QString& box = "YES")
    {
        QStringList t(9, QString());
        t[0] = id;
        t[1] = name;
        t[2] = "Walthers";
        t[3] = "HO Gauge";
        t[4] = "Auction";
        t[5] = "Lighted";  // notes
        t[6] = "As New";   // condition
        t[7] = box;
        QDate d(2024, 3, 5);
        std::vector<double> money = {cost, 25.0, 0.0};
        ASSERT_TRUE(objEngine->AddAccessory(t, d, money));
    }

    // The stored row of an item.
    static QVariantMap Row(const QString& id)
    {
        const std::vector<QVariantMap> rows = Query("SELECT * FROM tblMain WHERE ItemID = ?", {id});
        return rows.empty() ? QVariantMap() : rows.front();
    }
};
