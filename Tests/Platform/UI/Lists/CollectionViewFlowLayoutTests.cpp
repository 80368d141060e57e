#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "Platform/UI/Lists/CollectionViewFlowLayout.h"

using namespace platform;

namespace {

// `sections` is the input; `headers` and `items` are the expected result and need one entry per
// section, with nullopt where no header is due. Fields left out of a case keep their defaults, so
// a zero `headerSize` goes with nullopt headers.
struct FlowCase {
    std::string name{};
    ScrollDirection direction = ScrollDirection::Vertical;
    Size itemSize{};
    double lineSpacing = 0;
    double interitemSpacing = 0;
    EdgeInsets inset{};
    Size headerSize{};
    Size viewSize{};
    std::vector<std::vector<Size>> sections{};
    std::vector<std::optional<Rect>> headers{};
    std::vector<std::vector<Rect>> items{};
    Size contentSize{};
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// FlowCase. Failures then show the case's name instead of its raw bytes.
void PrintTo(const FlowCase& flowCase, std::ostream* out)
{
    *out << flowCase.name;
}

std::vector<FlowCase> flowCases()
{
    // Two tiles and the minimum gap take 349 of the 353 points, so a third one wraps to the next
    // row.
    const Size tile{169.5, 202};
    const Size dot{20, 20};
    // In the first case the header's 75 and the inset's 30 put row one at 105; rows follow 212
    // apart, and 529 + 202 + 100 gives the height of 831. Four dots in 100 points leave 20 for
    // three gaps, hence steps of 80 / 3, while the partial row steps by 20 + 5. A header takes its
    // cross size from the view: the width of 0 becomes 100, and the height of 999 becomes 105.
    return {
        {.name = "TwoColumnGridWithSpacingInsetsAndHeader",
         .itemSize = tile,
         .lineSpacing = 10,
         .interitemSpacing = 10,
         .inset = {.top = 30, .left = 0, .bottom = 100, .right = 0},
         .headerSize = {353, 75},
         .viewSize = {353, 700},
         .sections = {std::vector<Size>(5, tile)},
         .headers = {Rect{0, 0, 353, 75}},
         // Full rows are justified: 353 - 2 × 169.5 leaves 14 between the tiles.
         .items = {{{0, 105, 169.5, 202},
                    {183.5, 105, 169.5, 202},
                    {0, 317, 169.5, 202},
                    {183.5, 317, 169.5, 202},
                    {0, 529, 169.5, 202}}},
         .contentSize = {353, 831}},
        {.name = "HorizontalPagesOfFullWidthItems",
         .direction = ScrollDirection::Horizontal,
         .itemSize = {393, 852},
         .viewSize = {393, 852},
         .sections = {std::vector<Size>(3, Size{393, 852})},
         .headers = {std::nullopt},
         .items = {{{0, 0, 393, 852}, {393, 0, 393, 852}, {786, 0, 393, 852}}},
         .contentSize = {1179, 852}},
        {.name = "PartialLastRowKeepsTheMinimumSpacingFromTheStart",
         .itemSize = dot,
         .lineSpacing = 4,
         .interitemSpacing = 5,
         .viewSize = {100, 300},
         .sections = {std::vector<Size>(7, dot)},
         .headers = {std::nullopt},
         .items = {{{0, 0, 20, 20},
                    {80.0 / 3, 0, 20, 20},
                    {160.0 / 3, 0, 20, 20},
                    {80, 0, 20, 20},
                    {0, 24, 20, 20},
                    {25, 24, 20, 20},
                    {50, 24, 20, 20}}},
         .contentSize = {100, 44}},
        {.name = "FullLastRowIsJustifiedLikeTheOthers",
         .itemSize = dot,
         .interitemSpacing = 5,
         .viewSize = {100, 300},
         .sections = {std::vector<Size>(8, dot)},
         .headers = {std::nullopt},
         .items = {{{0, 0, 20, 20},
                    {80.0 / 3, 0, 20, 20},
                    {160.0 / 3, 0, 20, 20},
                    {80, 0, 20, 20},
                    {0, 20, 20, 20},
                    {80.0 / 3, 20, 20, 20},
                    {160.0 / 3, 20, 20, 20},
                    {80, 20, 20, 20}}},
         .contentSize = {100, 40}},
        {.name = "MixedHeightsAreCentredInTheirRowAndSectionsStack",
         .itemSize = dot,
         .lineSpacing = 10,
         .interitemSpacing = 10,
         .inset = {.top = 5, .left = 10, .bottom = 5, .right = 10},
         .headerSize = {0, 30},
         .viewSize = {100, 300},
         .sections = {{{30, 40}, {30, 20}, {80, 10}}, {{40, 40}}},
         .headers = {Rect{0, 0, 100, 30}, Rect{0, 100, 100, 30}},
         // Row one: 30 + 10 + 30 leaves room for no 80-wide item, so it is full and
         // justified across the 80 between the insets.
         .items = {{{10, 35, 30, 40}, {60, 45, 30, 20}, {10, 85, 80, 10}}, {{10, 135, 40, 40}}},
         .contentSize = {100, 180}},
        {.name = "HorizontalColumnsFlowTopToBottomWithHeaderWidth",
         .direction = ScrollDirection::Horizontal,
         .itemSize = {30, 40},
         .lineSpacing = 10,
         .interitemSpacing = 5,
         .inset = {.top = 10, .left = 0, .bottom = 10, .right = 20},
         .headerSize = {50, 999},
         .viewSize = {300, 105},
         .sections = {std::vector<Size>(3, Size{30, 40})},
         .headers = {Rect{0, 0, 50, 105}},
         .items = {{{50, 10, 30, 40}, {50, 55, 30, 40}, {90, 10, 30, 40}}},
         .contentSize = {140, 105}},
    };
}

class FlowLayoutTests : public testing::TestWithParam<FlowCase> {};

// Compares with a tolerance because positions such as 80 / 3 have no exact binary value.
void expectNear(const Rect& actual, const Rect& expected, const std::string& what)
{
    constexpr double kTolerance = 1e-9;
    EXPECT_NEAR(actual.x(), expected.x(), kTolerance) << what;
    EXPECT_NEAR(actual.y(), expected.y(), kTolerance) << what;
    EXPECT_NEAR(actual.width(), expected.width(), kTolerance) << what;
    EXPECT_NEAR(actual.height(), expected.height(), kTolerance) << what;
}

}  // namespace

TEST_P(FlowLayoutTests, PlacesHeadersAndItems)
{
    const FlowCase& c = GetParam();
    CollectionViewFlowLayout layout;
    layout.setScrollDirection(c.direction);
    layout.setItemSize(c.itemSize);
    layout.setMinimumLineSpacing(c.lineSpacing);
    layout.setMinimumInteritemSpacing(c.interitemSpacing);
    layout.setSectionInset(c.inset);
    layout.setHeaderReferenceSize(c.headerSize);

    std::vector<CollectionViewFlowLayout::SectionInput> input;
    for (const auto& sizes : c.sections)
        input.push_back({.itemSizes = sizes, .headerSize = std::nullopt, .inset = std::nullopt});
    const auto result = layout.layout(c.viewSize, input);

    ASSERT_EQ(result.sections.size(), c.items.size());
    for (std::size_t section = 0; section < c.items.size(); ++section) {
        const auto& actual = result.sections[section];
        ASSERT_EQ(actual.header.has_value(), c.headers[section].has_value()) << "header " << section;
        if (actual.header) expectNear(*actual.header, *c.headers[section], "header " + std::to_string(section));
        ASSERT_EQ(actual.items.size(), c.items[section].size());
        for (std::size_t item = 0; item < actual.items.size(); ++item) {
            expectNear(actual.items[item], c.items[section][item],
                       "item " + std::to_string(section) + "." + std::to_string(item));
        }
    }
    EXPECT_NEAR(result.contentSize.width, c.contentSize.width, 1e-9);
    EXPECT_NEAR(result.contentSize.height, c.contentSize.height, 1e-9);
}

// The case name becomes part of the test name, so it must be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Cases, FlowLayoutTests, testing::ValuesIn(flowCases()),
                         [](const testing::TestParamInfo<FlowCase>& info) { return info.param.name; });

TEST(FlowLayoutInvalidationTests, OnlyARealChangeInvalidates)
{
    CollectionViewFlowLayout layout;
    int invalidations = 0;
    layout.onInvalidate = [&] { ++invalidations; };
    // Writing back the current value tests the no-change path whatever the defaults are.
    layout.setItemSize(layout.itemSize());
    layout.setMinimumLineSpacing(layout.minimumLineSpacing());
    EXPECT_EQ(invalidations, 0);
    layout.setItemSize({10, 10});
    layout.setScrollDirection(ScrollDirection::Horizontal);
    // Two changes give two calls, so invalidations are reported one by one and not merged.
    EXPECT_EQ(invalidations, 2);
}

// A section may bring its own inset; the others keep the layout's.
TEST(FlowLayoutSectionInsetTests, ASectionsOwnInsetReplacesTheLayoutsForItAlone)
{
    CollectionViewFlowLayout layout;
    layout.setItemSize({20, 20});
    layout.setSectionInset({.top = 10, .left = 0, .bottom = 50, .right = 0});
    const std::vector<Size> one{Size{20, 20}};
    const auto result =
        layout.layout({100, 500}, {{.itemSizes = one,
                                    .headerSize = std::nullopt,
                                    .inset = EdgeInsets{.top = 10, .left = 40, .bottom = 5, .right = 0}},
                                   {.itemSizes = one, .headerSize = std::nullopt, .inset = std::nullopt}});
    ASSERT_EQ(result.sections.size(), 2u);
    expectNear(result.sections[0].items[0], {40, 10, 20, 20}, "the first section's item");
    expectNear(result.sections[1].items[0], {0, 45, 20, 20}, "the second section's item");
    EXPECT_NEAR(result.contentSize.height, 115, 1e-9);
}
