#pragma once
// The identifier of a new collection item: the kind's prefix ("KSL-", "KSR-", "KSS-", "KST-", "KSA-")
// followed by one more than the largest ID in the collection, over all kinds.
#include <QString>

// Draws the next identifier through objEngine->GetNewItemID (held in rsMain, which is closed again).
// Reports no failure: when the engine cannot give the number the identifier carries the number 0.
QString BuildItemID(const QString& prefix);

// True when `itemID` carries a number that could be had (not the 0 of an engine failure). An
// identifier with the number 0 is never stored: it would not be unique.
bool HasItemNumber(const QString& itemID);
