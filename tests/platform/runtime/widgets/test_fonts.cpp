// Windows font names resolve to installed free fonts.
#include "rt/fonts.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <gtest/gtest.h>

namespace {

TEST(Fonts, EveryWindowsNameResolvesToItsInstalledStandIn)
{
    // The substitutions go in before any font is made, because the family QFontInfo reports below
    // depends on them.
    rt::InstallFontSubstitutions();
    const QStringList installed = QFontDatabase::families();
    const QStringList names = {"Verdana",       "Arial",           "Arial Black", "Comic Sans MS",
                               "MS Sans Serif", "Times New Roman", "Courier New", "Tahoma"};
    for (const QString& name : names) {
        const auto it = std::find_if(rt::FontMappings().begin(), rt::FontMappings().end(),
                                     [&](const auto& m) { return m.first == name; });
        // A missing name has to end the test here, since the next line reads through the iterator.
        ASSERT_NE(it, rt::FontMappings().end()) << name.toStdString();
        // Only the first family in a mapping's list counts: it must be installed itself, even if a
        // later one is.
        const QString standIn = it->second.first();
        EXPECT_TRUE(installed.contains(standIn)) << standIn.toStdString() << " is not installed";
        const QFont font = rt::MakeFont(name, 9.75);
        // QFont keeps the name that was asked for, while QFontInfo gives the family actually
        // matched, so the two differ under a substitution.
        EXPECT_EQ(font.family(), name);
        EXPECT_EQ(QFontInfo(font).family(), standIn) << name.toStdString();
    }
}

TEST(Fonts, MakeFontCarriesSizeAndStyle)
{
    const QFont caption = rt::MakeFont("Verdana", 9.75, true, true, true);
    EXPECT_DOUBLE_EQ(caption.pointSizeF(), 9.75);
    // Bold and italic are read from the matched font, underline from the request.
    EXPECT_TRUE(QFontInfo(caption).bold());
    EXPECT_TRUE(QFontInfo(caption).italic());
    EXPECT_TRUE(caption.underline());
    EXPECT_FALSE(QFontInfo(rt::MakeFont("Arial", 9.75)).bold());
    // Arial Black is heavy even when bold is not asked for.
    EXPECT_GE(rt::MakeFont("Arial Black", 14.25).weight(), QFont::Black);
    // The weight above is the one requested; this checks that the matched font is heavy too.
    EXPECT_TRUE(QFontInfo(rt::MakeFont("Arial Black", 14.25)).bold());
}

}  // namespace
