// The fixed pick lists and the editable combo boxes that offer them.
#include "PickLists.h"

#include <QComboBox>
#include <QLineEdit>
#include <algorithm>

namespace picklists {

const QStringList& Manufacturers()
{
    static const QStringList list = {
        "Lionel",   "K-Line",   "Walthers", "Accurail",   "A-Line", "American Flyer", "Athearn",
        "Atlas",    "Bachmann", "Badger",   "Branchline", "Kadee",  "Kalmbach",       "Kato",
        "Keystone", "Marklin",  "Marx",     "MTH",        "Trix",   "Other",
    };
    return list;
}

const QStringList& LocoTypes()
{
    static const QStringList list = {"Steam", "Diesel", "Electric", "Other"};
    return list;
}

const QStringList& CarTypes()
{
    // As designed, grouped by the kind of car; the combo box keeps them sorted.
    static const QStringList list = SortedList({
        "Box Car",
        "Box Car - Double Door",
        "Box Car - Double Sheathed",
        "Box Car - Operating",
        "Box Car - PS1",
        "Box Car - Reefer",
        "Refrigerator Car",
        "Stock Car",
        "Stock Car - 40 Ton",
        "Milk Car",
        "Milk Car - Operating",
        "Flat Car",
        "Flat Car - Husky Stack",
        "Flat Car - Piggyback",
        "Log Car",
        "Launching Car",
        "Searchlight Car",
        "Derrick Car",
        "Gondola",
        "Hopper",
        "Hopper - 3 Bay",
        "Hopper - Offset",
        "Hopper - Operating",
        "Ore Car",
        "Dump Car",
        "Dump Car - Coal",
        "Dump Car - Logs",
        "Barrel Car",
        "Tank Car - Standard",
        "Tank Car - 2 Dome",
        "Tank Car - 3 Dome",
        "Passenger Car",
        "Passenger - Vista Dome",
        "Baggage Car",
        "Diner",
        "Caboose",
        "Caboose - Bay Window",
        "Caboose - Ext Window",
        "Caboose - Work",
        "Bunk Car",
        "Work Car",
        "MOW Car",
        "MOW Car - Welding",
        "Snow Blower",
        "Tender",
        "Other",
    });
    return list;
}

const QStringList& Gauges()
{
    static const QStringList list = {"O-Standard", "O-27",    "S Gauge", "HO Gauge", "N Gauge",
                                     "G Gauge",    "Z Guage", "Large",   "Other"};
    return list;
}

const QStringList& Curves()
{
    static const QStringList list = {"O-27", "O-31", "O-36", "O-54", "O-72", "Other"};
    return list;
}

const QStringList& Conditions()
{
    static const QStringList list = {"New In Box", "As New",       "Excellent",  "Good", "Fair",
                                     "Poor",       "Needs Repair", "Parts Only", "Other"};
    return list;
}

bool SortedBefore(const QString& a, const QString& b)
{
    return QString::compare(a, b, Qt::CaseInsensitive) < 0;
}

QStringList SortedList(QStringList entries)
{
    std::stable_sort(entries.begin(), entries.end(), SortedBefore);
    return entries;
}

void Offer(QComboBox* box, const QStringList& entries)
{
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setCompleter(nullptr);
    box->setMaxVisibleItems(12);
    box->addItems(entries);
    SelectFirst(box);
}

void SelectFirst(QComboBox* box)
{
    if (box->count() == 0)
        return;
    box->setCurrentIndex(0);
    box->setEditText(box->itemText(0));
}

}  // namespace picklists
