/*
 * Checks how a font request resolves, both in the Font value and in the face that Qt picks once
 * toQFont has converted it. The Inter families must be installed, because the tests compare
 * against what the machine really offers.
 */
#include <gtest/gtest.h>

#include <QFontInfo>

#include "Platform/UI/Graphics/Font.h"
#include "Platform/UI/Graphics/QtGeometry.h"

using namespace platform;

TEST(FontTests, SystemFontIsInterInEveryWeightAndItalic)
{
    ASSERT_EQ(Font::systemFamily(), "Inter") << "fonts-inter is missing (Scripts/install-dependencies)";
    struct Case {
        FontWeight weight;
        int qtWeight;
    };
    for (const Case& testCase :
         {Case{FontWeight::Regular, 400}, Case{FontWeight::Medium, 500}, Case{FontWeight::Semibold, 600},
          Case{FontWeight::Bold, 700}, Case{FontWeight::Heavy, 800}, Case{FontWeight::Black, 900}}) {
        // QFontInfo reports the font Qt matched, not the one requested, so a substituted family or
        // weight shows up here.
        const QFontInfo info(toQFont(Font::system(20, testCase.weight)));
        EXPECT_EQ(info.family(), "Inter");
        EXPECT_EQ(info.weight(), testCase.qtWeight);
        EXPECT_EQ(info.pixelSize(), 20);
    }
    const QFontInfo italic(toQFont(Font::italicSystem(15)));
    EXPECT_TRUE(italic.italic());
    EXPECT_EQ(italic.family(), "Inter");
}

TEST(FontTests, NamedFontsFallBackToTheSystemFontInTheImpliedWeight)
{
    struct Case {
        const char* name;
        FontWeight weight;
        bool italic;
    };
    // Weight and slant come from the end of the name even though the family is replaced:
    // "Nunito-MediumItalic" gives Medium and italic, while "NoSuchFont" names no weight and gives
    // Regular.
    for (const Case& testCase :
         {Case{"SF-Pro-Text-Bold", FontWeight::Bold, false},
          Case{"SF-Pro-Display-Semibold", FontWeight::Semibold, false},
          Case{"SFProRounded-Heavy", FontWeight::Heavy, false}, Case{"Gilroy-Black", FontWeight::Black, false},
          Case{"Nunito-MediumItalic", FontWeight::Medium, true}, Case{"NoSuchFont", FontWeight::Regular, false}}) {
        const Font font = Font::named(testCase.name, 13);
        EXPECT_EQ(font.familyName(), Font::systemFamily()) << testCase.name;
        EXPECT_EQ(font.weight(), testCase.weight) << testCase.name;
        EXPECT_EQ(font.isItalic(), testCase.italic) << testCase.name;
        EXPECT_EQ(font.size(), 13) << testCase.name;
    }
}

TEST(FontTests, NamedFontUsesAnInstalledFamily)
{
    const Font font = Font::named("Inter-SemiBold", 18);
    EXPECT_EQ(font.familyName(), "Inter");
    EXPECT_EQ(font.weight(), FontWeight::Semibold);
    // Only the last part is read as the weight; the rest, "Inter-Display", has to match the family
    // "Inter Display".
    const Font display = Font::named("Inter-Display-Bold", 18);
    EXPECT_EQ(display.familyName(), "Inter Display");
    EXPECT_EQ(display.weight(), FontWeight::Bold);
}

TEST(FontTests, MetricsGrowWithTheSize)
{
    // Twice the size would give exactly twice the line height; the factor 1.8 leaves room for
    // rounded metrics.
    EXPECT_GT(Font::system(34).lineHeight(), Font::system(17).lineHeight() * 1.8);
    EXPECT_GT(Font::system(17).ascender(), 0);
}
