#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <vector>

#include "Platform/Foundation/Console.h"
#include "Platform/Foundation/VirtualMainQueue.h"
#include "Platform/UI/Graphics/Image.h"
#include "Platform/UI/Graphics/QtGraphicsContext.h"
#include "Support/FixtureBundleScope.h"
#include "Support/TemporaryDirectory.h"

using namespace platform;

namespace {

QImage drawn(const Image& image, Size canvas, double scale, const Rect& rect,
             const std::optional<Color>& tint = std::nullopt)
{
    QImage target(static_cast<int>(canvas.width * scale), static_cast<int>(canvas.height * scale),
                  QImage::Format_ARGB32_Premultiplied);
    target.fill(Qt::transparent);
    QPainter painter(&target);
    painter.scale(scale, scale);
    QtGraphicsContext context(painter);
    context.drawImage(image, rect, tint);
    return target;
}

}  // namespace

TEST(ImageTests, FindsSvgAndPngAssetsByNameWithTheirNaturalSize)
{
    testing_support::FixtureBundleScope bundle("UIBundle");
    const Image svg = Image::named("twoTone");
    ASSERT_FALSE(svg.isEmpty());
    EXPECT_EQ(svg.size(), (Size{20, 10}));
    const Image png = Image::named("halfGreen");
    ASSERT_FALSE(png.isEmpty());
    EXPECT_EQ(png.size(), (Size{4, 2}));
}

TEST(ImageTests, MissingOrBrokenAssetsAreEmptyAndDrawNothing)
{
    testing_support::FixtureBundleScope bundle("UIBundle");
    ConsoleCapture console;
    for (const char* name : {"noSuchImage", "broken", "../twoTone", ""}) {
        const Image image = Image::named(name);
        EXPECT_TRUE(image.isEmpty()) << name;
        EXPECT_EQ(image.size(), (Size{})) << name;
        const QImage target = drawn(image, {10, 10}, 1, {0, 0, 10, 10}, Color::black());
        EXPECT_EQ(target.pixelColor(5, 5).alpha(), 0) << name;
    }
    EXPECT_TRUE(console.contains("Image: no image asset named \"noSuchImage\""));
    EXPECT_EQ(console.lines().size(), 4u);
}

TEST(ImageTests, SvgIsRasterisedAtTheDeviceScaleSoEdgesStaySharp)
{
    testing_support::FixtureBundleScope bundle("UIBundle");
    const QImage target = drawn(Image::named("twoTone"), {20, 10}, 3, {0, 0, 20, 10});
    // The colour boundary at x = 10 points falls exactly between device pixels 29 and 30.
    EXPECT_EQ(target.pixelColor(29, 15), QColor(255, 0, 0));
    EXPECT_EQ(target.pixelColor(30, 15), QColor(0, 0, 255));
}

TEST(ImageTests, TintTurnsTemplateImagesIntoSilhouettesButLeavesOriginalOnesAlone)
{
    testing_support::FixtureBundleScope bundle("UIBundle");
    const Color tint = Color::hex(0x00FF00);
    const Image automatic = Image::named("twoTone");
    const QImage tinted = drawn(automatic, {20, 10}, 1, {0, 0, 20, 10}, tint);
    EXPECT_EQ(tinted.pixelColor(2, 5), QColor(0, 255, 0));
    EXPECT_EQ(tinted.pixelColor(18, 5), QColor(0, 255, 0));

    const QImage original =
        drawn(automatic.withRenderingMode(ImageRenderingMode::AlwaysOriginal), {20, 10}, 1, {0, 0, 20, 10}, tint);
    EXPECT_EQ(original.pixelColor(2, 5), QColor(255, 0, 0));

    // The silhouette keeps the transparent parts transparent.
    const QImage png = drawn(Image::named("halfGreen"), {4, 2}, 1, {0, 0, 4, 2}, Color::hex(0xFF0000));
    EXPECT_EQ(png.pixelColor(0, 0), QColor(255, 0, 0));
    EXPECT_EQ(png.pixelColor(3, 0).alpha(), 0);
}

TEST(ImageTests, PngIsScaledToTheTargetRectangle)
{
    testing_support::FixtureBundleScope bundle("UIBundle");
    const QImage target = drawn(Image::named("halfGreen"), {40, 20}, 1, {0, 0, 40, 20});
    EXPECT_EQ(target.pixelColor(5, 10), QColor(0, 255, 0));
    EXPECT_EQ(target.pixelColor(35, 10).alpha(), 0);
}

// A large SVG raster is written to the cache folder after the frame that drew it, and a
// later load of the document reads those pixels back; a file that is not a whole raster
// of the right size is drawn again.
TEST(ImageTests, LargeSvgRastersAreKeptInTheCacheFolderAndReadBackByTheNextLoad)
{
    TemporaryDirectory cache;
    auto queue = std::make_shared<VirtualMainQueue>();
    MainQueue::install(queue);
    Image::setRasterCacheFolder(cache.path());
    const std::string document = R"(<svg xmlns="http://www.w3.org/2000/svg" width="200" height="100">)"
                                 R"(<rect width="100" height="100" fill="#ff0000"/>)"
                                 R"(<rect x="100" width="100" height="100" fill="#0000ff"/></svg>)";
    const auto rasterFiles = [&] {
        std::vector<std::filesystem::path> files;
        for (const auto& entry : std::filesystem::directory_iterator(cache.path())) files.push_back(entry.path());
        return files;
    };

    const QImage first = drawn(Image::fromData(document, "halves"), {200, 100}, 1, {0, 0, 200, 100});
    EXPECT_TRUE(rasterFiles().empty()) << "nothing is written inside the frame";
    queue->advance(0);
    ASSERT_EQ(rasterFiles().size(), 1u);
    const auto file = rasterFiles()[0];
    EXPECT_EQ(drawn(Image::fromData(document, "halves"), {200, 100}, 1, {0, 0, 200, 100}), first);

    // The pixels do come from the file: marked there, they show.
    {
        std::fstream raster(file, std::ios::in | std::ios::out | std::ios::binary);
        raster.seekp(-4, std::ios::end);
        const std::uint32_t green = 0xff00ff00u;
        raster.write(reinterpret_cast<const char*>(&green), sizeof green);
    }
    EXPECT_EQ(drawn(Image::fromData(document, "halves"), {200, 100}, 1, {0, 0, 200, 100}).pixelColor(199, 99),
              QColor(0, 255, 0));

    struct Case {
        const char* name;
        std::uintmax_t size;
    };
    for (const Case& broken : {Case{"truncated", std::filesystem::file_size(file) - 1}, Case{"empty", 0}}) {
        SCOPED_TRACE(broken.name);
        std::filesystem::resize_file(file, broken.size);
        EXPECT_EQ(drawn(Image::fromData(document, "halves"), {200, 100}, 1, {0, 0, 200, 100}), first);
        queue->advance(0);
    }
    EXPECT_EQ(std::filesystem::file_size(file), std::filesystem::file_size(rasterFiles()[0])) << "written anew";

    const QImage small = drawn(Image::fromData(document, "halves"), {20, 10}, 1, {0, 0, 20, 10});
    queue->advance(0);
    EXPECT_EQ(rasterFiles().size(), 1u) << "small rasters are drawn again rather than read";
    EXPECT_EQ(small.pixelColor(2, 5), QColor(255, 0, 0));

    Image::setRasterCacheFolder(std::nullopt);
    MainQueue::install(nullptr);
}

// Capped at one device pixel per point, a gradient looks the same at pixel ratio 3 (a
// level or two per channel), while an edge shows the coarser raster.
TEST(ImageTests, AMaximumRasterScaleDrawsFromACoarserRasterScaledUp)
{
    testing_support::FixtureBundleScope bundle("UIBundle");
    const std::string gradient =
        R"(<svg xmlns="http://www.w3.org/2000/svg" width="60" height="40"><defs>)"
        R"(<radialGradient id="g" cx="10" cy="10" r="50" gradientUnits="userSpaceOnUse">)"
        R"(<stop offset="0" stop-color="#6D2EF1"/><stop offset="1" stop-color="#111111"/></radialGradient>)"
        R"svg(</defs><rect width="60" height="40" fill="url(#g)"/></svg>)svg";
    const Image soft = Image::fromData(gradient, "soft");
    const QImage full = drawn(soft, {60, 40}, 3, {0, 0, 60, 40});
    const QImage capped = drawn(soft.withMaximumRasterScale(1), {60, 40}, 3, {0, 0, 60, 40});
    int most = 0;
    for (int y = 0; y < full.height(); ++y) {
        for (int x = 0; x < full.width(); ++x) {
            const QColor a = full.pixelColor(x, y), b = capped.pixelColor(x, y);
            most = std::max(
                {most, std::abs(a.red() - b.red()), std::abs(a.green() - b.green()), std::abs(a.blue() - b.blue())});
        }
    }
    // This gradient is steeper than any background's; enlarged pixel by pixel it stays
    // within three levels of the full-resolution one.
    EXPECT_LE(most, 3);

    // Drawn from a raster of one pixel per point: each point is one block of 3 by 3 device
    // pixels, where the full-resolution drawing shades within the point.
    EXPECT_NE(full.pixelColor(90, 60), full.pixelColor(92, 62));
    EXPECT_EQ(capped.pixelColor(90, 60), capped.pixelColor(92, 62));
    EXPECT_NE(capped.pixelColor(92, 62), capped.pixelColor(93, 63));
    const Image edge = Image::named("twoTone");
    EXPECT_FALSE(edge.withMaximumRasterScale(1) == edge);
}

// An image that an animation scales is drawn from the raster it has, resampled, instead
// of being decoded again at every frame; at rest it gets one of its own size.
TEST(ImageTests, InMotionTheNearestRasterIsDrawnAndTheExactOneWaitsForRest)
{
    testing_support::FixtureBundleScope bundle("UIBundle");
    const Image image = Image::named("twoTone");
    const Rect rect{0, 0, 40, 20};
    const auto at = [](double scale) { return AffineTransform::scale(scale, scale); };
    const auto raster = [&](double scale) { return image.preparedRaster(at(scale), rect, std::nullopt).data(); };

    image.prepare(at(2), rect, std::nullopt);
    image.prepare(at(3), rect, std::nullopt);
    ASSERT_NE(raster(2), nullptr);
    ASSERT_NE(raster(3), nullptr);
    for (const double scale : {2.1, 2.5, 2.9}) {
        image.prepare(at(scale), rect, std::nullopt, /*inMotion=*/true);
        EXPECT_EQ(raster(scale), raster(3)) << "the smallest raster no smaller, at " << scale;
    }
    image.prepare(at(3.5), rect, std::nullopt, /*inMotion=*/true);
    EXPECT_EQ(raster(3.5), raster(3)) << "else the largest";
    // A tint is another picture: it is made even in motion.
    image.prepare(at(2.5), rect, Color::white(), /*inMotion=*/true);
    EXPECT_NE(image.preparedRaster(at(2.5), rect, Color::white()).data(), raster(3));

    image.prepare(at(2.5), rect, std::nullopt);
    EXPECT_NE(raster(2.5), raster(3));
    EXPECT_NE(raster(2.5), raster(2));
}
