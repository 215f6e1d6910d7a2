#pragma once
// Small helpers for forms laid out as designed: sizes in twips and colours written &H00BBGGRR&.
#include <QColor>
#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QSize>
#include <cstdint>

namespace rt {

// Twips (1440 to the inch) to pixels at the screen's logical resolution.
inline int Twips(int twips)
{
    double dpi = 96.0;
    if (QGuiApplication::primaryScreen())
        dpi = QGuiApplication::primaryScreen()->logicalDotsPerInch();
    return static_cast<int>(twips * dpi / 1440.0 + 0.5);
}
inline QSize TwipsSize(int width, int height)
{
    return {Twips(width), Twips(height)};
}
inline QRect TwipsRect(int left, int top, int width, int height)
{
    return {Twips(left), Twips(top), Twips(width), Twips(height)};
}

// A colour written as &H00BBGGRR& (blue in the high byte, red in the low byte).
inline QColor VbColor(uint32_t bgr)
{
    return QColor(static_cast<int>(bgr & 0xFF), static_cast<int>((bgr >> 8) & 0xFF),
                  static_cast<int>((bgr >> 16) & 0xFF));
}

}  // namespace rt
