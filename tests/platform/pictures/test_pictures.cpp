// The pictures layer: metafiles written with the metafile writer, played into images and checked
// pixel by pixel; icons; the program's own pictures; file errors.
#include "pictures/pictures.h"
#include "rt/app.h"
#include "rt/errors.h"
#include "testsupport/fixtures.h"
#include "wmfgen/wmfwriter.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace wmfgen;

namespace {

const Color kRed = Rgb(255, 0, 0);
const Color kGreen = Rgb(0, 160, 0);
const Color kBlue = Rgb(0, 0, 255);
const Color kBlack = Rgb(0, 0, 0);
const Color kWhite = Rgb(255, 255, 255);

QColor Q(Color c)
{
    return QColor(c.r, c.g, c.b);
}

class Pictures : public ::testing::Test {
protected:
    QTemporaryDir dir_;

    QString Write(const std::vector<uint8_t>& bytes, const QString& name = QStringLiteral("picture.wmf"))
    {
        const QString path = dir_.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
        return path;
    }
    QImage Render(const WmfWriter& w, QSize size = {}) { return pictures::LoadImage(Write(w.Finish()), size); }
};

// A placeable metafile 100 x 100 units at 96 units to the inch: one unit is one pixel.
WmfWriter Canvas()
{
    return WmfWriter(0, 0, 100, 100, 96);
}

void Use(WmfWriter& w, uint16_t penStyle, int penWidth, Color pen, uint16_t brushStyle, Color brush, uint16_t hatch = 0)
{
    w.SelectObject(w.CreatePen(penStyle, penWidth, pen));
    w.SelectObject(w.CreateBrush(brushStyle, brush, hatch));
}

bool Empty(const QImage& image, int x, int y)
{
    return qAlpha(image.pixel(x, y)) == 0;
}

::testing::AssertionResult Is(const QImage& image, int x, int y, Color expected, int tolerance = 40)
{
    const QColor c = image.pixelColor(x, y);
    const QColor e = Q(expected);
    if (c.alpha() > 200 && std::abs(c.red() - e.red()) <= tolerance && std::abs(c.green() - e.green()) <= tolerance &&
        std::abs(c.blue() - e.blue()) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is "
                                         << c.name(QColor::HexArgb).toStdString() << ", expected "
                                         << e.name().toStdString();
}

int DarkPixels(const QImage& image, const QRect& area)
{
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (qAlpha(image.pixel(x, y)) > 128 && qGray(image.pixel(x, y)) < 100)
                ++n;
    return n;
}

// ---- Files ----

TEST_F(Pictures, MissingFileRaises53)
{
    const QString missing = dir_.filePath(QStringLiteral("none.wmf"));
    for (const auto& load :
         std::vector<std::function<void()>>{[&] { pictures::LoadPicture(missing); },
                                            [&] { pictures::LoadImage(missing); }, [&] { pictures::LoadIcon(missing); },
                                            [&] { pictures::LoadPicture(QStringLiteral("\\images\\none.ico")); },
                                            [&] { pictures::LoadPicture(dir_.path()); }}) {
        try {
            load();
            ADD_FAILURE() << "no error";
        } catch (const rt::RuntimeError& e) {
            EXPECT_EQ(e.number(), 53);
        }
    }
}

TEST_F(Pictures, UnreadableFileRaises481)
{
    std::vector<uint8_t> placeableOnly = Canvas().Finish();
    placeableOnly.resize(30);
    std::vector<uint8_t> badHeader = Canvas().Finish();
    badHeader[22 + 2] = 7;  // header size other than 9 words
    std::vector<uint8_t> noArea = WmfWriter(0, 0, 0, 100, 96).Finish();
    const std::vector<std::vector<uint8_t>> files = {{},
                                                     {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'},
                                                     placeableOnly,
                                                     badHeader,
                                                     noArea,
                                                     std::vector<uint8_t>(400, 0xAB)};
    int i = 0;
    for (const auto& bytes : files) {
        const QString path = Write(bytes, QStringLiteral("bad%1.wmf").arg(i++));
        for (const auto& load : std::vector<std::function<void()>>{[&] { pictures::LoadPicture(path); },
                                                                   [&] { pictures::LoadIcon(path); }}) {
            try {
                load();
                ADD_FAILURE() << "no error for file " << i - 1;
            } catch (const rt::RuntimeError& e) {
                EXPECT_EQ(e.number(), 481) << "file " << i - 1;
                EXPECT_EQ(e.description(), QStringLiteral("Invalid picture"));
            }
        }
    }
}

TEST_F(Pictures, EmptyPathGivesAnEmptyPicture)
{
    EXPECT_TRUE(pictures::LoadPicture(QString()).isNull());
    EXPECT_TRUE(pictures::LoadIcon(QString()).isNull());
}

TEST_F(Pictures, TheProgramsIconHasThreeSizesAndResolvesWithoutRegardToCase)
{
    const QIcon icon = pictures::LoadIcon(QStringLiteral("\\IMAGES\\DunMarrow.ICO"));
    ASSERT_FALSE(icon.isNull());
    const QList<QSize> sizes = icon.availableSizes();
    for (int side : {16, 32, 48})
        EXPECT_TRUE(sizes.contains(QSize(side, side))) << side;
    const QImage big = pictures::LoadImage(QStringLiteral("\\images\\dunmarrow.ico"));
    EXPECT_EQ(big.size(), QSize(48, 48));
    EXPECT_EQ(qAlpha(big.pixel(0, 0)), 0);  // transparent corner
    EXPECT_GT(DarkPixels(big, big.rect()), 50);
    EXPECT_EQ(pictures::LoadPicture(QStringLiteral("\\images\\dunmarrow.ico"), QSize(20, 20)).size(), QSize(20, 20));
}

TEST_F(Pictures, TheProgramsMetafilesLoadAtTheirOwnSizeAndStretched)
{
    for (const char* name : {"tmp-01", "tmp-03", "tmp-04", "tmp-06", "tmp-07", "tmp-08", "tmp-09", "tmp-10"}) {
        SCOPED_TRACE(name);
        const QString path = QStringLiteral("\\images\\%1.wmf").arg(QLatin1String(name));
        const QImage own = pictures::LoadImage(path);
        ASSERT_FALSE(own.isNull());
        EXPECT_GE(own.width(), 300);
        EXPECT_GE(own.height(), 300 / 2);
        // Every picture fills its whole area: no transparent corners or centre.
        for (const QPoint& p :
             {QPoint(1, 1), QPoint(own.width() - 2, own.height() - 2), QPoint(own.width() / 2, own.height() / 2)})
            EXPECT_EQ(qAlpha(own.pixel(p)), 255) << p.x() << "," << p.y();
        const QPixmap boxed = pictures::LoadPicture(path, QSize(309, 147));
        EXPECT_EQ(boxed.size(), QSize(309, 147));
    }
}

// ---- Shapes ----

TEST_F(Pictures, FilledEllipseIsFilledInsideAndEmptyOutsideItsBox)
{
    WmfWriter w = Canvas();
    Use(w, PS_NULL, 0, kBlack, BS_SOLID, kRed);
    w.Ellipse(20, 30, 80, 70);
    const QImage image = Render(w);
    ASSERT_EQ(image.size(), QSize(100, 100));
    EXPECT_TRUE(Is(image, 50, 50, kRed));
    EXPECT_TRUE(Is(image, 25, 50, kRed));
    EXPECT_TRUE(Empty(image, 22, 32));  // corner of the box, outside the ellipse
    EXPECT_TRUE(Empty(image, 10, 50));
    EXPECT_TRUE(Empty(image, 50, 80));
}

TEST_F(Pictures, RectangleHasThePensBorderAndTheBrushsFill)
{
    WmfWriter w = Canvas();
    Use(w, PS_SOLID, 4, kBlue, BS_SOLID, kGreen);
    w.Rectangle(20, 20, 80, 60);
    const QImage image = Render(w);
    EXPECT_TRUE(Is(image, 20, 40, kBlue));
    EXPECT_TRUE(Is(image, 50, 60, kBlue));
    EXPECT_TRUE(Is(image, 50, 40, kGreen));
    EXPECT_TRUE(Empty(image, 50, 70));
    EXPECT_TRUE(Empty(image, 10, 40));
}

TEST_F(Pictures, NullPenAndNullBrushDrawNothingOfTheirOwn)
{
    WmfWriter w = Canvas();
    Use(w, PS_NULL, 3, kBlack, BS_SOLID, kGreen);
    w.Rectangle(20, 20, 80, 80);
    Use(w, PS_SOLID, 3, kBlue, BS_NULL, kRed);
    w.Ellipse(30, 30, 70, 70);
    const QImage image = Render(w);
    EXPECT_TRUE(Is(image, 21, 50, kGreen));  // no black border on the rectangle
    EXPECT_TRUE(Is(image, 50, 50, kGreen));  // the hollow ellipse leaves the fill under it
    EXPECT_TRUE(Is(image, 30, 50, kBlue));   // but draws its outline
}

TEST_F(Pictures, PolygonsFillByTheirFillMode)
{
    // Two squares, one inside the other, drawn the same way round: alternate leaves a hole,
    // winding fills it.
    const std::vector<std::vector<Point>> squares = {{{10, 10}, {90, 10}, {90, 90}, {10, 90}},
                                                     {{30, 30}, {70, 30}, {70, 70}, {30, 70}}};
    for (uint16_t mode : {ALTERNATE, WINDING}) {
        WmfWriter w = Canvas();
        Use(w, PS_NULL, 0, kBlack, BS_SOLID, kRed);
        w.SetPolyFillMode(mode);
        w.PolyPolygon(squares);
        w.Polygon({{0, 95}, {50, 99}, {0, 99}});
        const QImage image = Render(w);
        EXPECT_TRUE(Is(image, 20, 50, kRed));
        EXPECT_EQ(Empty(image, 50, 50), mode == ALTERNATE) << mode;
        EXPECT_TRUE(Is(image, 5, 98, kRed));
        EXPECT_TRUE(Empty(image, 40, 96));
    }
}

TEST_F(Pictures, LinesAndPolylinesAreNotFilled)
{
    WmfWriter w = Canvas();
    Use(w, PS_SOLID, 3, kBlue, BS_SOLID, kRed);
    w.Polyline({{10, 10}, {90, 10}, {90, 90}});
    w.MoveTo(10, 50);
    w.LineTo(50, 50);
    const QImage image = Render(w);
    EXPECT_TRUE(Is(image, 50, 10, kBlue));
    EXPECT_TRUE(Is(image, 90, 50, kBlue));
    EXPECT_TRUE(Is(image, 30, 50, kBlue));
    EXPECT_TRUE(Empty(image, 70, 30));  // inside the open polyline
    EXPECT_TRUE(Empty(image, 70, 50));  // past the line's end
}

TEST_F(Pictures, DashedPenLeavesGapsAndRoundRectCornersAreCut)
{
    WmfWriter w = Canvas();
    w.SetBkMode(TRANSPARENT);  // an opaque background would fill the gaps
    Use(w, PS_DASH, 2, kBlack, BS_SOLID, kGreen);
    w.MoveTo(0, 5);
    w.LineTo(100, 5);
    Use(w, PS_NULL, 0, kBlack, BS_SOLID, kGreen);
    w.RoundRect(20, 20, 80, 80, 30, 30);
    const QImage image = Render(w);
    int drawn = 0;
    for (int x = 0; x < 100; ++x)
        drawn += qAlpha(image.pixel(x, 5)) > 128 ? 1 : 0;
    EXPECT_GT(drawn, 20);
    EXPECT_LT(drawn, 90);
    EXPECT_TRUE(Empty(image, 21, 21));
    EXPECT_TRUE(Is(image, 50, 21, kGreen));
    EXPECT_TRUE(Is(image, 21, 50, kGreen));
}

TEST_F(Pictures, ArcPieAndChordGoAnticlockwiseFromStartToEnd)
{
    // Box 20..80 around (50, 50): from the right (0 degrees) to the top (90 degrees).
    WmfWriter w = Canvas();
    Use(w, PS_NULL, 0, kBlack, BS_SOLID, kRed);
    w.Pie(20, 20, 80, 80, 100, 50, 50, 0);
    const QImage pie = Render(w);
    EXPECT_TRUE(Is(pie, 60, 40, kRed));  // upper right quarter
    EXPECT_TRUE(Empty(pie, 40, 40));
    EXPECT_TRUE(Empty(pie, 60, 60));

    WmfWriter c = Canvas();
    Use(c, PS_NULL, 0, kBlack, BS_SOLID, kBlue);
    c.Chord(20, 20, 80, 80, 100, 50, 50, 0);
    const QImage chord = Render(c);
    EXPECT_TRUE(Is(chord, 70, 32, kBlue));  // beyond the chord's line
    EXPECT_TRUE(Empty(chord, 58, 42));      // between the centre and the chord's line

    WmfWriter a = Canvas();
    Use(a, PS_SOLID, 3, kBlue, BS_SOLID, kRed);
    a.Arc(20, 20, 80, 80, 100, 50, 50, 0);
    const QImage arc = Render(a);
    EXPECT_TRUE(Is(arc, 71, 29, kBlue));  // on the circle at 45 degrees
    EXPECT_TRUE(Empty(arc, 29, 71));      // the other side
    EXPECT_TRUE(Empty(arc, 50, 50));      // not filled
}

TEST_F(Pictures, HatchedBrushShowsLinesAndBackgroundByMode)
{
    // Drawn at a tenth of its units: the hatch keeps its spacing of a few pixels on the picture.
    for (uint16_t mode : {TRANSPARENT, OPAQUE}) {
        WmfWriter w(0, 0, 1000, 1000, 960);
        w.SetBkMode(mode);
        w.SetBkColor(kWhite);
        Use(w, PS_NULL, 0, kBlack, BS_HATCHED, kBlue, HS_CROSS);
        w.Rectangle(0, 0, 1000, 1000);
        const QImage image = Render(w);
        ASSERT_EQ(image.size(), QSize(100, 100));
        const auto isLine = [&](int x, int y) {
            const QRgb p = image.pixel(x, y);
            return qAlpha(p) > 0 && qBlue(p) > 200 && qRed(p) < 100;
        };
        // The row between two horizontal lines of the cross with the fewest line pixels.
        int row = 48, fewest = 1000;
        for (int y = 48; y < 58; ++y) {
            int n = 0;
            for (int x = 10; x < 90; ++x)
                n += isLine(x, y) ? 1 : 0;
            if (n < fewest) {
                fewest = n;
                row = y;
            }
        }
        int lines = 0, gaps = 0, white = 0, runs = 0;
        bool inLine = false;
        for (int x = 10; x < 90; ++x) {
            const QRgb p = image.pixel(x, row);
            const bool line = isLine(x, row);
            if (qAlpha(p) == 0)
                ++gaps;
            else if (line)
                ++lines;
            else if (qRed(p) > 200 && qGreen(p) > 200)
                ++white;
            runs += line && !inLine ? 1 : 0;
            inLine = line;
        }
        EXPECT_GE(runs, 6) << mode;
        EXPECT_LE(runs, 14) << mode;
        EXPECT_GT(mode == TRANSPARENT ? gaps : white, 30) << mode;
    }
    // The forward diagonal runs down to the right, the backward one up to the right.
    for (uint16_t hatch : {HS_FDIAGONAL, HS_BDIAGONAL}) {
        WmfWriter w = Canvas();
        w.SetBkMode(TRANSPARENT);
        Use(w, PS_NULL, 0, kBlack, BS_HATCHED, kBlue, hatch);
        w.Rectangle(0, 0, 100, 100);
        const QImage image = Render(w);
        int down = 0, up = 0;
        for (int y = 20; y < 80; ++y)
            for (int x = 20; x < 80; ++x) {
                if (qAlpha(image.pixel(x, y)) < 128)
                    continue;
                down += qAlpha(image.pixel(x + 1, y + 1)) >= 128 ? 1 : 0;
                up += qAlpha(image.pixel(x + 1, y - 1)) >= 128 ? 1 : 0;
            }
        if (hatch == HS_FDIAGONAL)
            EXPECT_GT(down, up * 2);
        else
            EXPECT_GT(up, down * 2);
    }
}

TEST_F(Pictures, RasterOperationsNopAndBlack)
{
    WmfWriter w = Canvas();
    Use(w, PS_NULL, 0, kBlack, BS_SOLID, kRed);
    w.SetROP2(R2_NOP);
    w.Rectangle(0, 0, 50, 100);
    w.SetROP2(R2_BLACK);
    w.Rectangle(50, 0, 100, 100);
    const QImage image = Render(w);
    EXPECT_TRUE(Empty(image, 25, 50));
    EXPECT_TRUE(Is(image, 75, 50, kBlack));
}

TEST_F(Pictures, DeletedObjectSlotsAreReused)
{
    WmfWriter w = Canvas();
    w.CreatePalette({kGreen, kWhite});                // slot 0: takes its place though unused
    const int pen = w.CreatePen(PS_NULL, 0, kBlack);  // slot 1
    const int red = w.CreateBrush(BS_SOLID, kRed);    // slot 2
    w.DeleteObject(pen);
    const int blue = w.CreateBrush(BS_SOLID, kBlue);  // takes slot 1
    ASSERT_EQ(blue, 1);
    ASSERT_EQ(red, 2);
    const int nullPen = w.CreatePen(PS_NULL, 0, kBlack);  // slot 3
    w.SelectObject(nullPen);
    w.SelectObject(blue);
    w.Rectangle(0, 0, 50, 100);
    w.SelectObject(red);
    w.Rectangle(50, 0, 100, 100);
    const QImage image = Render(w);
    EXPECT_TRUE(Is(image, 25, 50, kBlue));
    EXPECT_TRUE(Is(image, 75, 50, kRed));
}

// ---- Mapping ----

TEST_F(Pictures, WindowAndViewportMapShapesIntoThePicture)
{
    struct Case {
        const char* name;
        std::function<void(WmfWriter&)> setUp;
        QPoint inside, outside;
    };
    // Each case fills the logical rectangle (500, 500)-(1000, 1000).
    const std::vector<Case> cases = {
        // The window 0..1000 fills the picture: the lower right quarter.
        {"window extent", [](WmfWriter& w) { w.SetWindowExt(1000, 1000); }, {75, 75}, {25, 25}},
        // The window starts at (500, 500): the upper left quarter.
        {"window origin",
         [](WmfWriter& w) {
             w.SetWindowOrg(500, 500);
             w.SetWindowExt(1000, 1000);
         },
         {25, 25},
         {75, 75}},
        // A viewport half the picture's size: (25, 25)-(50, 50).
        {"viewport extent",
         [](WmfWriter& w) {
             w.SetWindowExt(1000, 1000);
             w.SetViewportExt(50, 50);
         },
         {40, 40},
         {75, 75}},
        // The viewport moved by (-25, -25) and half the size: (0, 0)-(25, 25).
        {"viewport origin",
         [](WmfWriter& w) {
             w.SetWindowExt(1000, 1000);
             w.SetViewportOrg(-25, -25);
             w.SetViewportExt(50, 50);
         },
         {10, 10},
         {40, 40}},
        // Upside down: y grows upwards from the bottom, so the upper right quarter.
        {"negative extent",
         [](WmfWriter& w) {
             w.SetWindowOrg(0, 1000);
             w.SetWindowExt(1000, -1000);
         },
         {75, 25},
         {75, 75}},
        // Isotropic: the smaller scale (0.1) on both axes, so the lower right quarter (with 0.2
        // down it would lie below the picture).
        {"isotropic",
         [](WmfWriter& w) {
             w.SetMapMode(MM_ISOTROPIC);
             w.SetWindowExt(1000, 500);
             w.SetViewportExt(100, 100);
         },
         {75, 75},
         {25, 75}},
        // In MM_TEXT one unit is one unit of the picture's bounds whatever the window's extent, so
        // the rectangle lies far outside.
        {"text map mode",
         [](WmfWriter& w) {
             w.SetMapMode(MM_TEXT);
             w.SetWindowExt(10000, 10000);
         },
         {-1, -1},
         {75, 75}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WmfWriter w = Canvas();
        c.setUp(w);
        Use(w, PS_NULL, 0, kBlack, BS_SOLID, kRed);
        w.Rectangle(500, 500, 1000, 1000);
        w.SetMapMode(MM_TEXT);
        w.SetWindowOrg(0, 0);
        w.SetViewportOrg(0, 0);
        w.Rectangle(98, 98, 100, 100);  // a marker in picture units
        const QImage image = Render(w);
        if (c.inside.x() >= 0) {
            EXPECT_TRUE(Is(image, c.inside.x(), c.inside.y(), kRed));
        }
        EXPECT_TRUE(Empty(image, c.outside.x(), c.outside.y()));
        EXPECT_TRUE(Is(image, 99, 99, kRed));
    }
}

TEST_F(Pictures, BoundsWithAnOffsetAndStretchingToASize)
{
    // Bounds (1000, 2000)-(3000, 3000) at 1000 units to the inch: 192 x 96 pixels.
    WmfWriter w(1000, 2000, 3000, 3000, 1000);
    w.SetWindowOrg(1000, 2000);
    w.SetWindowExt(2000, 1000);
    Use(w, PS_NULL, 0, kBlack, BS_SOLID, kBlue);
    w.Rectangle(2000, 2500, 3000, 3000);  // lower right quarter
    const QImage own = Render(w);
    ASSERT_EQ(own.size(), QSize(192, 96));
    EXPECT_TRUE(Is(own, 150, 75, kBlue));
    EXPECT_TRUE(Empty(own, 50, 25));
    const QImage stretched = Render(w, QSize(40, 200));
    ASSERT_EQ(stretched.size(), QSize(40, 200));
    EXPECT_TRUE(Is(stretched, 30, 150, kBlue));
    EXPECT_TRUE(Empty(stretched, 10, 150));
    EXPECT_TRUE(Empty(stretched, 30, 50));
}

TEST_F(Pictures, PlainMetafileTakesItsSizeFromItsWindow)
{
    WmfWriter w;
    w.SetMapMode(MM_ANISOTROPIC);
    w.SetWindowOrg(0, 0);
    w.SetWindowExt(120, 60);
    Use(w, PS_NULL, 0, kBlack, BS_SOLID, kGreen);
    w.Ellipse(0, 0, 60, 60);
    const QImage image = Render(w);
    ASSERT_EQ(image.size(), QSize(120, 60));
    EXPECT_TRUE(Is(image, 30, 30, kGreen));
    EXPECT_TRUE(Empty(image, 90, 30));

    // Without a window: the extent of what it draws.
    WmfWriter bare;
    Use(bare, PS_NULL, 0, kBlack, BS_SOLID, kBlue);
    bare.Rectangle(10, 20, 50, 40);
    bare.Ellipse(50, 20, 90, 40);
    const QImage drawn = Render(bare);
    ASSERT_EQ(drawn.size(), QSize(80, 20));
    EXPECT_TRUE(Is(drawn, 5, 10, kBlue));
    EXPECT_TRUE(Is(drawn, 60, 10, kBlue));
    EXPECT_TRUE(Empty(drawn, 78, 1));
}

TEST_F(Pictures, SaveAndRestoreStateAndClipping)
{
    WmfWriter w = Canvas();
    Use(w, PS_NULL, 0, kBlack, BS_SOLID, kRed);
    w.SaveDC();
    w.SelectObject(w.CreateBrush(BS_SOLID, kBlue));
    w.IntersectClipRect(0, 0, 50, 50);
    w.Rectangle(0, 0, 100, 100);  // blue, only in the upper left quarter
    w.RestoreDC(-1);
    w.Rectangle(60, 60, 100, 100);  // red again, no clip
    w.SaveDC();
    w.ExcludeClipRect(0, 55, 30, 100);
    w.Rectangle(0, 55, 55, 100);  // red, except its left part
    w.RestoreDC(-1);
    const QImage image = Render(w);
    EXPECT_TRUE(Is(image, 25, 25, kBlue));
    EXPECT_TRUE(Empty(image, 75, 25));
    EXPECT_TRUE(Empty(image, 25, 57));
    EXPECT_TRUE(Is(image, 80, 80, kRed));
    EXPECT_TRUE(Is(image, 45, 80, kRed));
    EXPECT_TRUE(Empty(image, 15, 80));
}

// ---- Text ----

TEST_F(Pictures, TextDrawsInItsBoxWithItsAlignmentAndColour)
{
    Font font;
    font.height = -20;
    font.weight = FW_BOLD;
    font.face = "Arial";
    struct Case {
        uint16_t align;
        QRect box, clear;
    };
    // "HHHH" from x 50: to the right of 50, centred on it, or to its left.
    const std::vector<Case> cases = {
        {TA_TOP | TA_LEFT, {50, 20, 49, 20}, {0, 0, 48, 100}},
        {TA_TOP | TA_CENTER, {26, 20, 48, 20}, {85, 0, 15, 100}},
        {TA_TOP | TA_RIGHT, {2, 20, 48, 20}, {52, 0, 48, 100}},
        {TA_BASELINE | TA_LEFT, {50, 0, 49, 20}, {0, 22, 100, 78}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.align);
        WmfWriter w = Canvas();
        w.SelectObject(w.CreateFont(font));
        w.SetTextColor(Rgb(120, 0, 0));
        w.SetBkMode(TRANSPARENT);
        w.SetTextAlign(c.align);
        w.TextOut(50, 20, "HHHH");
        const QImage image = Render(w);
        EXPECT_GT(DarkPixels(image, c.box), 40);
        EXPECT_EQ(DarkPixels(image, c.clear), 0);
        QColor darkest = Qt::white;
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 100; ++x)
                if (qAlpha(image.pixel(x, y)) == 255 && image.pixelColor(x, y).lightness() < darkest.lightness())
                    darkest = image.pixelColor(x, y);
        EXPECT_NEAR(darkest.red(), 120, 30);
        EXPECT_LT(darkest.green(), 30);
    }
}

TEST_F(Pictures, ExtTextOutFillsItsRectangleAndOpaqueTextItsCell)
{
    Font font;
    font.height = -16;
    WmfWriter w = Canvas();
    w.SelectObject(w.CreateFont(font));
    w.SetTextColor(kBlack);
    w.SetBkColor(kGreen);
    const int rect[] = {10, 10, 90, 40};
    w.ExtTextOut(12, 14, ETO_OPAQUE | ETO_CLIPPED, rect, "Kestrova", {9, 9, 9, 9, 9, 9, 9, 9});
    w.SetBkMode(OPAQUE);
    w.SetBkColor(kBlue);
    w.TextOut(10, 60, "ab");
    const QImage image = Render(w);
    EXPECT_TRUE(Is(image, 11, 38, kGreen));
    EXPECT_TRUE(Is(image, 88, 11, kGreen));
    EXPECT_GT(DarkPixels(image, QRect(12, 14, 72, 20)), 30);
    EXPECT_TRUE(Empty(image, 50, 45));
    EXPECT_TRUE(Is(image, 11, 61, kBlue));  // the opaque text's cell
    EXPECT_TRUE(Empty(image, 60, 65));
}

// ---- Bitmaps and pixels ----

TEST_F(Pictures, BitmapsOfEveryDepthComeOutPixelForPixel)
{
    // 2 x 2: red, green on top; blue, white below.
    const std::vector<Color> palette = {kRed, kGreen, kBlue, kWhite};
    const auto quad = [](int x, int y) { return y * 2 + x; };
    const std::vector<std::pair<const char*, std::vector<uint8_t>>> dibs = {
        {"24 bit", MakeDib24(2, 2, [&](int x, int y) { return palette[static_cast<size_t>(quad(x, y))]; })},
        {"8 bit", MakeDibIndexed(8, 2, 2, palette, quad)},
        {"4 bit", MakeDibIndexed(4, 2, 2, palette, quad)},
    };
    for (const auto& [name, dib] : dibs) {
        SCOPED_TRACE(name);
        WmfWriter w = Canvas();
        w.StretchDib(0, 0, 100, 100, 0, 0, 2, 2, dib);
        const QImage image = Render(w);
        EXPECT_TRUE(Is(image, 25, 25, kRed, 5));
        EXPECT_TRUE(Is(image, 75, 25, kGreen, 5));
        EXPECT_TRUE(Is(image, 25, 75, kBlue, 5));
        EXPECT_TRUE(Is(image, 75, 75, kWhite, 5));
    }
    // One bit: a checker board of black and white, 8 pixels wide (one byte a row).
    const auto checker = MakeDibIndexed(1, 8, 2, {kBlack, kWhite}, [](int x, int y) { return (x + y) % 2; });
    WmfWriter w = Canvas();
    w.DibStretchBlt(0, 0, 80, 20, 0, 0, 8, 2, checker);
    const QImage image = Render(w);
    EXPECT_TRUE(Is(image, 5, 5, kBlack, 5));
    EXPECT_TRUE(Is(image, 15, 5, kWhite, 5));
    EXPECT_TRUE(Is(image, 5, 15, kWhite, 5));
    EXPECT_TRUE(Is(image, 75, 15, kBlack, 5));
    EXPECT_TRUE(Empty(image, 50, 50));
}

TEST_F(Pictures, BitmapSourceRectanglesCountFromTheirOwnCorner)
{
    const std::vector<Color> palette = {kRed, kGreen, kBlue, kWhite};
    const auto dib = MakeDibIndexed(8, 2, 2, palette, [](int x, int y) { return y * 2 + x; });
    WmfWriter w = Canvas();
    // StretchDIBits counts its source from the lower left (blue), a blit from the upper left (red).
    w.StretchDib(0, 0, 50, 50, 0, 0, 1, 1, dib);
    w.DibStretchBlt(50, 0, 50, 50, 0, 0, 1, 1, dib);
    w.SetPixel(10, 90, kGreen);
    const QImage image = Render(w);
    EXPECT_TRUE(Is(image, 25, 25, kBlue, 5));
    EXPECT_TRUE(Is(image, 75, 25, kRed, 5));
    EXPECT_TRUE(Is(image, 10, 90, kGreen, 5));
    EXPECT_TRUE(Empty(image, 11, 90));
    EXPECT_TRUE(Empty(image, 10, 91));
}

TEST_F(Pictures, PatternBrushRepeatsItsBitmapInPicturePixels)
{
    // An 8 x 8 tile, blue on its first row and column, yellow elsewhere, drawn at a tenth of its units.
    const auto tile = MakeDibIndexed(1, 8, 8, {kBlue, Rgb(255, 255, 0)},
                                     [](int x, int y) { return x == 0 || y == 0 ? 0 : 1; });
    WmfWriter w(0, 0, 1000, 1000, 960);
    w.SelectObject(w.CreatePen(PS_NULL, 0, kBlack));
    w.SelectObject(w.CreatePatternBrush(tile));
    w.Rectangle(0, 0, 1000, 1000);
    const QImage image = Render(w);
    int blue = 0;
    for (int x = 0; x < 96; ++x)
        blue += Is(image, x, 4, kBlue) ? 1 : 0;
    EXPECT_GE(blue, 10);  // one column in every eight
    EXPECT_LE(blue, 26);
}

// ---- Damaged records ----

TEST_F(Pictures, DamagedRecordsEndThePictureWithoutHarm)
{
    WmfWriter w = Canvas();
    Use(w, PS_NULL, 0, kBlack, BS_SOLID, kRed);
    w.Rectangle(0, 0, 50, 50);
    w.Record(META_POLYGON, {60000, 1, 2});                                        // more points than the record holds
    w.Record(META_POLYPOLYGON, {3, 100, 100});                                    // counts without points
    w.Record(META_STRETCHDIB, {0x20, 0xCC, 0, 2, 2, 0, 0, 50, 50, 0, 0, 40, 0});  // bitmap cut short
    w.Record(META_EXTTEXTOUT, {10, 10, 500, 0});                                  // text longer than the record
    w.Record(META_SELECTOBJECT, {40});                                            // no such object
    w.Record(META_RESTOREDC, {static_cast<uint16_t>(-3)});                        // nothing saved
    w.Rectangle(50, 50, 100, 100);
    std::vector<uint8_t> bytes = w.Finish();
    // A record whose size runs past the end of the file, then more records that must not be played.
    const std::vector<uint8_t> tail = {0xFF, 0xFF, 0x00, 0x00, 0x1B, 0x04, 1, 0, 1, 0, 0, 0, 0, 0};
    bytes.insert(bytes.end() - 6, tail.begin(), tail.end());
    const QImage image = pictures::LoadImage(Write(bytes));
    EXPECT_TRUE(Is(image, 25, 25, kRed));
    EXPECT_TRUE(Is(image, 75, 75, kRed));
    EXPECT_TRUE(Empty(image, 75, 25));
}

}  // namespace
