// Class identifiers in their braced form, and their comparison.
#include "guid.h"

namespace com::detail {

namespace {
bool IsHexDigit(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= '0' && u <= '9') || (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F');
}
}  // namespace

QString BracedGuid(const QString& text)
{
    QString id = text.trimmed();
    if (id.startsWith(QLatin1Char('{')) != id.endsWith(QLatin1Char('}')))
        return {};
    if (id.startsWith(QLatin1Char('{')))
        id = id.mid(1, id.size() - 2);
    // 8-4-4-4-12 hexadecimal digits.
    static const int groups[] = {8, 4, 4, 4, 12};
    qsizetype pos = 0;
    for (int g = 0; g < 5; ++g) {
        if (g > 0) {
            if (pos >= id.size() || id.at(pos) != QLatin1Char('-'))
                return {};
            ++pos;
        }
        for (int i = 0; i < groups[g]; ++i, ++pos)
            if (pos >= id.size() || !IsHexDigit(id.at(pos)))
                return {};
    }
    if (pos != id.size())
        return {};
    return QLatin1Char('{') + id + QLatin1Char('}');
}

bool SameGuid(const QString& a, const QString& b)
{
    const QString x = BracedGuid(a);
    return !x.isEmpty() && x.compare(BracedGuid(b), Qt::CaseInsensitive) == 0;
}

}  // namespace com::detail
