/*
 * Compares the text form of a colour with expected strings, where an opacity suffix follows the
 * six hex digits only for opacities below one.
 */
#include <gtest/gtest.h>

#include "Platform/UI/Graphics/Color.h"

TEST(ColorTests, HexStringGivesTheOpacityOnlyBelowOneAndNeverAsOne)
{
    struct Case {
        platform::Color color;
        const char* text;
    };
    // Rounding 0.9996 to three decimals would print 1, so the expected 0.999 requires cutting
    // digits off.
    for (const auto& [color, text] : {
             Case{platform::Color::hex(0xFFFFFF), "#FFFFFF"},
             Case{platform::Color::hex(0x111111, 0.5), "#111111@0.5"},
             Case{platform::Color::hex(0x6D2EF1, 0.3), "#6D2EF1@0.3"},
             Case{platform::Color::hex(0x000000, 0), "#000000@0"},
             Case{platform::Color::hex(0x000000, 0.12345), "#000000@0.123"},
             Case{platform::Color::hex(0xEE30FA, 0.9996), "#EE30FA@0.999"},
             Case{platform::Color::hex(0xEE30FA, 1.5), "#EE30FA"},
         }) {
        EXPECT_EQ(color.hexString(), text);
    }
}
