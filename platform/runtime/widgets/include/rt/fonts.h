#pragma once
// The Windows fonts that the forms name, shown with the closest free fonts installed with the program.
#include <QFont>
#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

namespace rt {

// Each Windows family with its free stand-ins, best first: Verdana and Tahoma -> DejaVu Sans,
// Arial and MS Sans Serif -> Liberation Sans, Arial Black -> DejaVu Sans (at black weight, see
// MakeFont), Times New Roman -> Liberation Serif, Courier New -> Liberation Mono, Comic Sans MS ->
// Comic Neue.
const std::vector<std::pair<QString, QStringList>>& FontMappings();

// Registers the mappings with QFont::insertSubstitutions, so that a font asked for by its Windows
// name resolves to its stand-in when the Windows font itself is not installed. Called once at
// program start (MakeFont calls it too); calling it again does nothing.
void InstallFontSubstitutions();

// A font by its Windows name and point size ("Verdana", 9.75). "Arial Black" is always of black
// weight, as that family is drawn.
QFont MakeFont(const QString& windowsName, double pointSize, bool bold = false, bool italic = false,
               bool underline = false);

}  // namespace rt
