// Windows font names mapped to free fonts.
#include "rt/fonts.h"

namespace rt {

const std::vector<std::pair<QString, QStringList>>& FontMappings()
{
    // DejaVu Sans descends from the same wide, open humanist design as Verdana and Tahoma; the
    // Liberation families share the metrics of Arial, Times New Roman and Courier New; Comic Neue
    // is drawn after Comic Sans. Arial Black has no free twin: the widest heavy sans installed.
    static const std::vector<std::pair<QString, QStringList>> mappings = {
        {QStringLiteral("Verdana"), {QStringLiteral("DejaVu Sans"), QStringLiteral("Liberation Sans")}},
        {QStringLiteral("Tahoma"), {QStringLiteral("DejaVu Sans"), QStringLiteral("Liberation Sans")}},
        {QStringLiteral("Arial"), {QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")}},
        {QStringLiteral("MS Sans Serif"), {QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")}},
        {QStringLiteral("Arial Black"), {QStringLiteral("DejaVu Sans"), QStringLiteral("Liberation Sans")}},
        {QStringLiteral("Times New Roman"), {QStringLiteral("Liberation Serif"), QStringLiteral("DejaVu Serif")}},
        {QStringLiteral("Courier New"), {QStringLiteral("Liberation Mono"), QStringLiteral("DejaVu Sans Mono")}},
        {QStringLiteral("Comic Sans MS"), {QStringLiteral("Comic Neue"), QStringLiteral("DejaVu Sans")}},
    };
    return mappings;
}

void InstallFontSubstitutions()
{
    static const bool installed = [] {
        for (const auto& [windows, free] : FontMappings())
            QFont::insertSubstitutions(windows, free);
        return true;
    }();
    (void)installed;
}

QFont MakeFont(const QString& windowsName, double pointSize, bool bold, bool italic, bool underline)
{
    InstallFontSubstitutions();
    QFont font(windowsName);
    font.setPointSizeF(pointSize);
    if (windowsName.compare(QLatin1String("Arial Black"), Qt::CaseInsensitive) == 0)
        font.setWeight(QFont::Black);
    else
        font.setBold(bold);
    font.setItalic(italic);
    font.setUnderline(underline);
    return font;
}

}  // namespace rt
