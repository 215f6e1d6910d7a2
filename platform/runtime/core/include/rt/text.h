#pragma once
// Texts as the forms and the engine trim them.
#include <QString>

namespace rt {

// `Trim`: the text without the blanks (U+0020 only) at its two ends; tabs, line breaks and other white
// space stay as they are.
QString Trim(const QString& text);

}  // namespace rt
