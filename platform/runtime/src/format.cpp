// Conversions and formats: written in full separately.
#include "rt/format.h"
#include "rt/errors.h"

namespace rt {
static QLocale& LocaleState() { static QLocale l; return l; }
QLocale Locale() { return LocaleState(); }
void SetLocale(const QLocale& locale) { LocaleState() = locale; }
}  // namespace rt
