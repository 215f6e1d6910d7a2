#pragma once
// Class, interface and library identifiers as texts: "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}".
#include <QString>

namespace com::detail {

// The identifier in braces, the braces added when missing; empty when `text` is not an identifier.
QString BracedGuid(const QString& text);

// True when both name the same identifier, without regard to case or braces.
bool SameGuid(const QString& a, const QString& b);

}  // namespace com::detail
