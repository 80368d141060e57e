/*
 * Checks drawn text and gradients by rendering views into images and by reading their layer lists.
 * The label test compares pixels: CustomLabel must show white around its black text, and must
 * match a plain Label exactly once its stroke width is 0. The gradient test applies the rainbow to
 * a view that already has a gradient, then lays out a card cell repeatedly to see that its rainbow
 * is replaced and not piled up.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "App/Views/Card/CardCollectionViewCell.h"
#include "App/Views/CustomLabel.h"
#include "App/Views/RainbowGradient.h"
#include "Platform/UI/Core/Renderer.h"
#include "Platform/UI/Core/Screen.h"
#include "Platform/UI/Graphics/QtGraphicsContext.h"

using platform::Color;

namespace {
// Draws at two pixels per point, so a 200 by 50 label gives a 400 by 100 image. The transparent
// fill is needed because a new QImage holds undefined pixels, which would spoil both the white
// search and the image comparison.
QImage render(const platform::View& view)
{
    QImage image(static_cast<int>(view.bounds().width()) * 2, static_cast<int>(view.bounds().height()) * 2,
                 QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.scale(2, 2);
    platform::QtGraphicsContext context(painter);
    platform::Renderer::renderView(view, context);
    return image;
}

// Both label classes get the same text, font and frame, so a difference between their images can
// come only from the class or its colours and stroke.
template <class L>
std::shared_ptr<L> titleLabel()
{
    auto label = std::make_shared<L>();
    label->setText("Zarvish");
    label->setFont(platform::Font::system(36, platform::FontWeight::Heavy));
    label->setFrame({0, 0, 200, 50});
    return label;
}

// Looks for exact, fully opaque white. With black text on a transparent image, such a pixel has to
// come from the outline.
bool hasWhitePixel(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) == QColor(Qt::white)) return true;
    return false;
}
}  // namespace

TEST(CustomLabelTests, DrawsAWhiteOutlineUnderABlackFillAndOnlyTheFillWithoutAStrokeWidth)
{
    auto outlined = titleLabel<CustomLabel>();
    EXPECT_EQ(outlined->textColor(), Color::black());
    EXPECT_EQ(outlined->strokeColor(), Color::white());
    EXPECT_EQ(outlined->strokeWidth(), 2);
    EXPECT_TRUE(hasWhitePixel(render(*outlined)));

    auto plain = titleLabel<platform::Label>();
    plain->setTextColor(Color::black());
    // Zero must skip the stroke altogether, since a Qt pen of width 0 still draws a line one pixel
    // wide.
    outlined->setStrokeWidth(0);
    EXPECT_EQ(render(*outlined), render(*plain)) << "no hairline outline";

    outlined->setForegroundColor(Color::hex(0xEE30FA));
    EXPECT_EQ(outlined->textColor(), Color::hex(0xEE30FA));
}

TEST(CustomLabelTests, TheRainbowGoesUnderEveryOtherGradientAndTheCardRenewsItOnEachLayout)
{
    platform::View view;
    // This gradient goes in first, so finding the rainbow at the front proves that it was inserted
    // underneath and not appended.
    view.insertGradientLayer(platform::GradientLayer{{Color::white(), Color::black()}, {}, {0, 0}, {1, 1}, {}});
    RainbowGradient::apply(view, {0, 0.5}, {1, 0.5});
    ASSERT_EQ(view.gradientLayers().size(), 2u);
    const auto& rainbow = view.gradientLayers().front();
    EXPECT_EQ(rainbow.colors.size(), 6u);
    EXPECT_EQ(rainbow.colors.at(2), Color::hex(0xEE30FA));
    EXPECT_EQ(rainbow.locations, (std::vector<double>{0, 0.2, 0.4, 0.6, 0.8, 1}));
    EXPECT_EQ(rainbow.startPoint, (platform::Point{0, 0.5}));

    CardCollectionViewCell cell;
    cell.setFrame({0, 0, 300, 400});
    // Three passes would leave three layers if a layout added a rainbow without removing the
    // previous one.
    for (int pass = 0; pass < 3; ++pass) {
        cell.setNeedsLayout();
        cell.layoutSubviews();
    }
    ASSERT_EQ(cell.gradientView()->gradientLayers().size(), 1u);
    EXPECT_EQ(cell.gradientView()->gradientLayers().front().startPoint, (platform::Point{0.5, 0}));
    EXPECT_EQ(cell.gradientView()->gradientLayers().front().endPoint, (platform::Point{0.5, 1}));
    EXPECT_EQ(cell.gradientView()->frame(), (platform::Rect{0, 0, 300, 400}));
    // The rainbow shows as a border because the container is inset on four sides: a scaled border
    // of 4 would leave 292 by 392 out of 300 by 400.
    const double border = platform::scaled(4);
    EXPECT_EQ(cell.containerView()->frame(), (platform::Rect{border, border, 300 - 2 * border, 400 - 2 * border}));
}
