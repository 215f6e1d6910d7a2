#pragma once
// The fixed pick lists of the add and update forms. They only suggest values: every combo box that offers one
// also takes any typed text, and nothing typed is ever added to a list.
#include <QString>
#include <QStringList>

class QComboBox;

namespace picklists {

const QStringList& Manufacturers();  // 20 entries, "Lionel" first
const QStringList& LocoTypes();      // "Steam", "Diesel", "Electric", "Other"
const QStringList& CarTypes();       // 46 entries, in the order of the sorted car-type combo box
const QStringList& Gauges();         // 9 entries, "O-Standard" first
const QStringList& Curves();         // 6 entries, "O-27" first
const QStringList& Conditions();     // 9 entries, "New In Box" first

// The order of a sorted combo box: character by character by character code, upper and lower case
// taken alike; a text that begins another comes before it.
bool SortedBefore(const QString& a, const QString& b);
QStringList SortedList(QStringList entries);

// Makes `box` an editable drop-down combo box offering `entries` in the order given: any text may be
// typed, nothing typed is added to the list, no completion changes what is typed, and no length limit.
void Offer(QComboBox* box, const QStringList& entries);
// Selects the first entry, which also becomes the box's text.
void SelectFirst(QComboBox* box);

}  // namespace picklists
