#include <gtest/gtest.h>

#include <filesystem>

#include "Platform/UI/Graphics/Image.h"

namespace {

// A bitmap is drawn from its own pixels and blurs when the phone screen is scaled up to
// a television; the game ships every picture as vector art so that it stays sharp full
// screen at any resolution.
TEST(ShippedImagesTests, EveryPictureIsVectorArtThatLoads)
{
    std::size_t pictures = 0;
    for (const auto& entry :
         std::filesystem::directory_iterator(std::filesystem::path(ZARVISH_RESOURCES_DIR) / "Images")) {
        ++pictures;
        EXPECT_EQ(entry.path().extension(), ".svg") << entry.path();
        const platform::Image image = platform::Image::fromFile(entry.path());
        EXPECT_FALSE(image.isEmpty()) << entry.path();
        EXPECT_GT(image.size().width, 0) << entry.path();
    }
    EXPECT_GT(pictures, 0u);
}

}  // namespace
