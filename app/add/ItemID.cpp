// BuildItemID: the next item identifier from the engine's largest number.
#include "ItemID.h"

#include "forms/modGlobal.h"
#include "rt/errors.h"

#include <QVariant>
#include <cstdint>
#include <limits>

QString BuildItemID(const QString& prefix)
{
    // Changes only after a usable largest number has been read, so a raise in the first or second
    // step leaves 0, the value HasItemNumber turns down.
    int32_t lngNum = 0;
    // rsMain starts empty, so that a recordset left there earlier never gives the number.
    rsMain.reset();
    rt::ResumeNext({[] {
                        if (!objEngine)
                            rt::Raise(rt::errObjectNotSet);
                        rsMain = objEngine->GetNewItemID();
                    },
                    [&lngNum] {
                        if (!rsMain)
                            rt::Raise(rt::errObjectNotSet);
                        const QVariant value = rsMain->Fields(QStringLiteral("NewItemID"));
                        bool ok = true;
                        // A null field means no largest number yet and counts as 0, so the first
                        // identifier of a collection gets the number 1. A value that does not
                        // convert clears `ok` and raises.
                        const qint64 largest = value.isNull() ? 0 : value.toLongLong(&ok);
                        if (!ok)
                            rt::Raise(13);
                        if (largest == 0) {
                            lngNum = 1;
                            return;
                        }
                        // The upper limit itself is refused because one more would not fit:
                        // 2147483646 still gives 2147483647, while 2147483647 raises.
                        if (largest < 0 || largest >= std::numeric_limits<int32_t>::max())
                            rt::Raise(rt::errOverflow);
                        lngNum = static_cast<int32_t>(largest + 1);
                    },
                    [] { CloseRecordset(); }});
    return prefix + QString::number(lngNum);
}

bool HasItemNumber(const QString& itemID)
{
    // Reads what follows the last dash: "KSL-42" gives 42 and passes, "KSL-0" fails, and "KSL-"
    // fails because empty text does not convert. Without a dash the index is -1, so the whole text
    // is read as the number.
    const qsizetype dash = itemID.lastIndexOf(QLatin1Char('-'));
    bool ok = false;
    const qint64 number = itemID.mid(dash + 1).toLongLong(&ok);
    return ok && number > 0;
}
