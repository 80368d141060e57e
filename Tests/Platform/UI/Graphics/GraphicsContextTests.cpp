/*
 * Draws through a QtGraphicsContext into an in-memory image and reads single pixels back to see
 * what was painted. The fixture gives each test its own image, painter and context, stacked in
 * that order. Drawing calls and the at() helper both work in points, while darkPixels() works in
 * device pixels. Sample points are chosen well inside or just outside a shape, so that antialiased
 * edges do not decide a result.
 */
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QPainter>

#include "Platform/UI/Graphics/Font.h"
#include "Platform/UI/Graphics/QtGraphicsContext.h"

using namespace platform;

namespace {

// A 100 × 100 point canvas at 2 device pixels per point, cleared to white.
struct GraphicsContextTests : testing::Test {
    GraphicsContextTests()
    {
        image.fill(Qt::white);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(2, 2);
    }
    // Takes points and truncates to a device pixel: at(56.5, 56.5) reads pixel (113, 113).
    QColor at(double x, double y) { return image.pixelColor(static_cast<int>(x * 2), static_cast<int>(y * 2)); }

    // The order of these three members matters: the painter needs the image and the context needs
    // the painter. Destruction runs in reverse, so the painter ends before its image goes away.
    QImage image{200, 200, QImage::Format_ARGB32_Premultiplied};
    QPainter painter{&image};
    QtGraphicsContext context{painter};
};

// The bounds are inclusive because QRect's right() and bottom() name the last pixel inside:
// QRect(0, 0, 200, 100) covers x 0 to 199 and y 0 to 99.
int darkPixels(const QImage& image, const QRect& area)
{
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (qGray(image.pixel(x, y)) < 128) ++count;
    return count;
}

}  // namespace

TEST_F(GraphicsContextTests, RestoreBringsBackTransformClipColoursAndAlpha)
{
    context.setFillColor(Color::hex(0xFF0000));
    context.save();
    context.translate(50, 0);
    context.clipToRect({0, 0, 10, 10});
    context.setFillColor(Color::hex(0x0000FF));
    context.setAlpha(0.5);
    context.fillRect({0, 0, 40, 40});  // clipped to 50…60 × 0…10, half blue
    context.restore();
    context.fillRect({0, 0, 20, 20});  // red, opaque, no clip, no translation

    EXPECT_EQ(at(5, 5), QColor(255, 0, 0));
    EXPECT_NEAR(at(55, 5).blue(), 255, 2);
    // Half-opaque blue over white leaves about 255 × 0.5 = 128 of red; the tolerance of 2 absorbs
    // rounding.
    EXPECT_NEAR(at(55, 5).red(), 128, 2);
    // This point is inside the translated rectangle but below the clip, which ends at y = 10.
    EXPECT_EQ(at(55, 15), QColor(Qt::white));
    EXPECT_EQ(at(85, 5), QColor(Qt::white));
    // The fixture's own scale of 2 remains, since it was applied before save().
    EXPECT_EQ(context.deviceTransform().a, 2);
    EXPECT_FALSE(context.clipBoundingBox().has_value());
}

TEST_F(GraphicsContextTests, StrokesFollowLineWidthAndJoinAndPathsFollowTheirFillRule)
{
    BezierPath ring = BezierPath::rect({10, 10, 40, 40});
    ring.append(BezierPath::rect({20, 20, 20, 20}));
    ring.setFillRule(FillRule::EvenOdd);
    context.setFillColor(Color::black());
    context.fillPath(ring);
    EXPECT_EQ(at(15, 15), QColor(Qt::black));
    EXPECT_EQ(at(30, 30), QColor(Qt::white)) << "the even-odd hole stays open";

    BezierPath corner;
    corner.moveTo({60, 90});
    corner.lineTo({60, 60});
    corner.lineTo({90, 60});
    context.setStrokeColor(Color::black());
    context.setLineWidth(8);
    context.setLineJoin(LineJoin::Miter);
    context.strokePath(corner);
    // The stroke reaches 4 points to each side, so the miter tip lies at (56, 56) and covers this
    // point.
    EXPECT_EQ(at(57, 57), QColor(Qt::black)) << "a miter join fills the outer corner";
    context.setFillColor(Color::white());
    // Paints over the first stroke, miter tip included, so that only the round join is seen below.
    context.fillRect({50, 50, 50, 50});
    context.setLineJoin(LineJoin::Round);
    context.strokePath(corner);
    // The round join reaches 4 points from (60, 60), and this point is about 4.95 away.
    EXPECT_EQ(at(56.5, 56.5), QColor(Qt::white)) << "a round join leaves the outer corner";
}

TEST_F(GraphicsContextTests, TextDrawingModesFillOutlineOrBoth)
{
    const Font font = Font::system(30, FontWeight::Black);
    context.setFillColor(Color::black());
    context.setStrokeColor(Color::black());
    context.setLineWidth(1);
    auto drawnWith = [&](TextDrawingMode mode) {
        // Each mode starts from a white image, so the counts do not add up across calls.
        image.fill(Qt::white);
        context.setTextDrawingMode(mode);
        context.showText("H", font, {0, 0, 100, 50}, TextAlignment::Center);
        return darkPixels(image, QRect(0, 0, 200, 100));
    };
    const int filled = drawnWith(TextDrawingMode::Fill);
    const int outlined = drawnWith(TextDrawingMode::Stroke);
    const int both = drawnWith(TextDrawingMode::FillStroke);
    EXPECT_GT(filled, 0);
    EXPECT_GT(outlined, 0);
    EXPECT_LT(outlined, filled) << "an outline of a heavy glyph covers less than its body";
    EXPECT_GT(both, filled) << "the outline widens the filled glyph";
}

TEST_F(GraphicsContextTests, LinearGradientRunsFromStartToEndInsideThePath)
{
    context.fillLinearGradient(BezierPath::roundedRect({0, 0, 100, 50}, 10), {0, 0}, {100, 0},
                               {{0, Color::hex(0xFF0000)}, {1, Color::hex(0x0000FF)}});
    // A tenth of the way along, red is still about 230 of 255; blue mirrors this at x = 90.
    EXPECT_GT(at(10, 25).red(), 200);
    EXPECT_GT(at(90, 25).blue(), 200);
    EXPECT_EQ(at(0.5, 0.5), QColor(Qt::white)) << "the rounded corner stays outside";
    EXPECT_EQ(at(50, 75), QColor(Qt::white));
}
