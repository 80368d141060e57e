/*
 * Checks how a label measures, wraps, cuts, aligns and paints its text. The measuring tests
 * compare with the height of one line or with loose ranges, because exact glyph sizes come from
 * the font. The drawing tests put a label in a window, render it offscreen and search the pixels
 * for ink. A subclass that replaces the text drawing is used both on its own and in the last test,
 * which renders the same window repeatedly to compare a first frame with later ones.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <memory>

#include "Platform/UI/Controls/Label.h"
#include "Platform/UI/Core/Renderer.h"
#include "Platform/UI/Core/Window.h"
#include "Platform/UI/Graphics/QtGraphicsContext.h"

using namespace platform;

namespace {

constexpr const char* kSentence = "The quick brown fox jumps over the lazy dog";

// A fixed 17-point font keeps the expected line breaks comparable between tests. A line count of 0
// means no limit.
std::shared_ptr<Label> makeLabel(const std::string& text, int lines = 1)
{
    auto label = std::make_shared<Label>(text);
    label->setFont(Font::system(17));
    label->setNumberOfLines(lines);
    return label;
}

// The leftmost and rightmost columns with ink darker than mid-grey, or -1.
std::pair<int, int> inkColumns(const QImage& image)
{
    int left = -1, right = -1;
    for (int x = 0; x < image.width(); ++x) {
        for (int y = 0; y < image.height(); ++y) {
            if (qGray(image.pixel(x, y)) < 128) {
                // Columns are visited from left to right, so the first hit settles the left edge
                // while later hits keep moving the right one.
                if (left < 0) left = x;
                right = x;
                // One dark pixel is enough for a column.
                break;
            }
        }
    }
    return {left, right};
}

QImage render(const std::shared_ptr<View>& view, Size size, double scale = 1)
{
    auto window = std::make_shared<Window>();
    window->setFrame({0, 0, size.width, size.height});
    // The white ground is needed by inkColumns: qGray ignores alpha, so an unpainted transparent
    // pixel would give 0 and count as ink.
    window->setBackgroundColor(Color::white());
    window->addSubview(view);
    return QtGraphicsContext::renderToImage(*window, scale);
}

}  // namespace

TEST(LabelTests, SingleLineIntrinsicSizeIsTheTextSize)
{
    auto label = makeLabel("Hello");
    const Size size = label->intrinsicContentSize();
    EXPECT_GT(size.width, 30);
    EXPECT_LT(size.width, 60);
    // The height is the line height rounded up to a whole point. Subtracting 1e-6 first keeps a
    // value such as 20.0000001 from becoming 21.
    EXPECT_EQ(size.height, std::ceil(Font::system(17).lineHeight() - 1e-6));
    EXPECT_EQ(size.width, std::ceil(size.width));

    auto longer = makeLabel("Hello, world");
    EXPECT_GT(longer->intrinsicContentSize().width, size.width);
    auto bigger = makeLabel("Hello");
    bigger->setFont(Font::system(34));
    // Twice the font size should give about twice the height; 1.8 leaves room for rounding both
    // up, as with 20.1 to 21 and 40.2 to 41.
    EXPECT_GT(bigger->intrinsicContentSize().height, size.height * 1.8);

    // Empty text takes no room at all, not the height of one empty line.
    EXPECT_EQ(makeLabel("")->intrinsicContentSize(), (Size{0, 0}));
}

TEST(LabelTests, WrapsAtWordsWithinTheLineLimit)
{
    const double lineHeight = makeLabel("x")->intrinsicContentSize().height;
    struct Case {
        int numberOfLines;
        double width;
        int expectedLines;
    };
    // Unlimited, the sentence needs four lines at 120; limits of 2 and 1 cap that. A width of 0
    // stands for no width limit and gives one line, just as 1000 does.
    for (const Case& testCase : {Case{0, 120, 4}, Case{0, 0, 1}, Case{2, 120, 2}, Case{1, 120, 1}, Case{0, 1000, 1}}) {
        auto label = makeLabel(kSentence, testCase.numberOfLines);
        EXPECT_EQ(label->lineCount(testCase.width), testCase.expectedLines)
            << testCase.numberOfLines << " lines in " << testCase.width;
        const Size size = label->sizeThatFits(testCase.width);
        // One point of slack per line, since the unit height is already rounded up: with lines of
        // 20.1, four units make 84 while the block itself rounds to 81.
        EXPECT_NEAR(size.height, testCase.expectedLines * lineHeight, testCase.expectedLines);
        // Unlimited text is wider than 0, so the comparison makes sense only for a real width.
        if (testCase.width > 0) {
            EXPECT_LE(size.width, testCase.width);
        }
    }
}

TEST(LabelTests, TruncatesTheLastLineWithAnEllipsis)
{
    auto label = makeLabel(kSentence, 2);
    label->setFrame({0, 0, 120, 200});
    const auto lines = label->visibleLines();
    // Stops the test here on a wrong count, because the next lines index into the vector.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "The quick");
    EXPECT_EQ(lines[1].substr(0, 5), "brown");
    // The ellipsis is one character but three bytes in UTF-8, hence the last three bytes.
    EXPECT_EQ(lines[1].substr(lines[1].size() - 3), "\u2026");

    auto single = makeLabel(kSentence);
    single->setFrame({0, 0, 100, 30});
    ASSERT_EQ(single->visibleLines().size(), 1u);
    EXPECT_EQ(single->visibleLines()[0].substr(0, 9), "The quick");
    EXPECT_EQ(single->visibleLines()[0].substr(single->visibleLines()[0].size() - 3), "\u2026");

    // A text that fits is not cut.
    auto fits = makeLabel("Short", 1);
    fits->setFrame({0, 0, 200, 30});
    EXPECT_EQ(fits->visibleLines(), std::vector<std::string>{"Short"});

    // Explicit line breaks end lines; a single-line label shows the first with an ellipsis.
    auto broken = makeLabel("First\nSecond", 1);
    broken->setFrame({0, 0, 300, 30});
    // "First" would easily fit in 300; the ellipsis stands for the line that is not shown.
    EXPECT_EQ(broken->visibleLines(), std::vector<std::string>{"First\u2026"});
    auto both = makeLabel("First\nSecond", 0);
    both->setFrame({0, 0, 300, 60});
    EXPECT_EQ(both->visibleLines(), (std::vector<std::string>{"First", "Second"}));
}

TEST(LabelTests, ShortBoundsShowOnlyTheLinesThatFit)
{
    auto label = makeLabel(kSentence, 0);
    const double lineHeight = label->intrinsicContentSize().height;
    // Room for two lines and 2 points more, so the height and not the line limit cuts the
    // four-line text.
    label->setFrame({0, 0, 120, lineHeight * 2 + 2});
    const auto lines = label->visibleLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1].substr(lines[1].size() - 3), "\u2026");
}

TEST(LabelTests, MultiLineIntrinsicHeightFollowsTheLaidOutWidth)
{
    auto window = std::make_shared<Window>();
    window->setFrame({0, 0, 400, 400});
    auto label = makeLabel(kSentence, 0);
    window->addSubview(label);
    // Taken before the label has a width, when the whole sentence still measures as one line.
    const double oneLine = label->intrinsicContentSize().height;
    label->setFrame({0, 0, 120, 20});
    // After layout the label measures itself at its width of 120, which makes four lines.
    window->layoutIfNeeded();
    EXPECT_NEAR(label->intrinsicContentSize().height, 4 * oneLine, 4);
    EXPECT_LE(label->intrinsicContentSize().width, 120);

    // An explicit preferred width takes precedence over the laid-out 120, and at 1000 the sentence
    // is back on one line.
    label->setPreferredMaxLayoutWidth(1000);
    EXPECT_EQ(label->intrinsicContentSize().height, oneLine);
}

TEST(LabelTests, ConstraintsGiveAWrappingLabelTheHeightOfItsLinesAtItsWidth)
{
    auto window = std::make_shared<Window>();
    window->setFrame({0, 0, 400, 400});
    auto label = makeLabel(kSentence, 0);
    window->addSubview(label);
    const double oneLine = label->intrinsicContentSize().height;
    // No constraint gives a height, so it has to come from the label's own content, measured at
    // the constrained width of 120 and not as a single line.
    Constraint::activate({label->leadingAnchor().equalTo(window->leadingAnchor(), 10),
                          label->topAnchor().equalTo(window->topAnchor(), 10),
                          label->widthAnchor().equalToConstant(120)});
    window->layoutIfNeeded();
    EXPECT_EQ(label->frame().width(), 120);
    EXPECT_NEAR(label->frame().height(), 4 * oneLine, 4);
}

TEST(LabelTests, AlignmentPlacesTheTextInTheBounds)
{
    struct Case {
        TextAlignment alignment;
        int minLeft, maxLeft, minRight, maxRight;
    };
    // "Hello" is between 30 and 60 wide, as the first test checks. Centred in 200 it therefore
    // starts between 70 and 85 and ends between 115 and 130, inside the ranges given. A lower
    // bound of 0 on the left edge also rejects the -1 of an image without ink.
    for (const Case& testCase : {Case{TextAlignment::Left, 0, 3, 0, 60}, Case{TextAlignment::Right, 140, 200, 196, 200},
                                 Case{TextAlignment::Center, 60, 100, 100, 140}}) {
        auto label = makeLabel("Hello");
        label->setTextAlignment(testCase.alignment);
        label->setFrame({0, 0, 200, 30});
        const auto [left, right] = inkColumns(render(label, {200, 30}));
        EXPECT_GE(left, testCase.minLeft);
        EXPECT_LE(left, testCase.maxLeft);
        EXPECT_GE(right, testCase.minRight);
        EXPECT_LE(right, testCase.maxRight);
    }
}

TEST(LabelTests, TextIsDrawnInTheTextColourAndCentredVertically)
{
    // Capital H has no descender, so the ink is a plain block whose middle can be compared with
    // the middle of the bounds.
    auto label = makeLabel("HHHH");
    label->setTextColor(Color::hex(0xFF0000));
    label->setFrame({0, 0, 100, 100});
    const QImage image = render(label, {100, 100});
    int top = -1, bottom = -1;
    bool red = false;
    for (int y = 0; y < 100; ++y) {
        for (int x = 0; x < 100; ++x) {
            const QColor pixel = image.pixelColor(x, y);
            // Green tells text from ground: it is 0 in the red text and 255 in the white around
            // it.
            if (pixel.green() < 128) {
                if (top < 0) top = y;
                bottom = y;
                // Edge pixels are blends of red and white; one fully covered pixel is enough to
                // prove the colour.
                red = red || (pixel.red() > 240 && pixel.green() < 20);
            }
        }
    }
    EXPECT_TRUE(red);
    EXPECT_NEAR((top + bottom) / 2.0, 50, 4);
}

namespace {

// Draws its text with a thick black outline under the white fill.
class OutlinedLabel : public Label {
public:
    using Label::Label;

protected:
    void drawText(GraphicsContext& context, const Rect& rect) const override
    {
        drawLabelText(context, rect, Color::black(), TextDrawingMode::Stroke, 6);
        // The fill comes last so that the white stays whole on top of the stroke; in the other
        // order the outline would cover part of it.
        drawLabelText(context, rect, Color::white());
    }
};

}  // namespace

TEST(LabelTests, SubclassDrawsAnOutlineThroughTheHook)
{
    // A single upright stem makes the middle row easy to predict.
    auto label = std::make_shared<OutlinedLabel>("I");
    label->setFont(Font::system(80, FontWeight::Black));
    label->setTextAlignment(TextAlignment::Center);
    label->setFrame({0, 0, 100, 100});
    auto window = std::make_shared<Window>();
    window->setFrame({0, 0, 100, 100});
    window->setBackgroundColor(Color::hex(0x0000FF));
    window->addSubview(label);
    const QImage image = QtGraphicsContext::renderToImage(*window, 1);

    // Across the middle row: blue, then the black outline, the white stem, black again, blue.
    std::string runs;
    for (int x = 0; x < 100; ++x) {
        const QColor pixel = image.pixelColor(x, 50);
        // Blended pixels at the edges match none of the three colours and are skipped, so they add
        // no runs of their own.
        char kind = '?';
        if (pixel.blue() > 200 && pixel.red() < 50) kind = 'b';
        if (pixel.red() < 40 && pixel.green() < 40 && pixel.blue() < 40) kind = 'k';
        if (pixel.red() > 220 && pixel.green() > 220 && pixel.blue() > 220) kind = 'w';
        // Neighbours of one kind collapse into one letter: b b ? k k ? w gives "bkw".
        if (kind != '?' && (runs.empty() || runs.back() != kind)) runs += kind;
    }
    EXPECT_EQ(runs, "bkwkb");
}

namespace {

// Takes the worst difference in a single channel, alpha included, so 0 means identical pictures.
// The size comes from the first image, and the second must be at least as large.
int largestDifference(const QImage& a, const QImage& b)
{
    int largest = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QColor p = a.pixelColor(x, y), q = b.pixelColor(x, y);
            largest = std::max({largest, std::abs(p.red() - q.red()), std::abs(p.green() - q.green()),
                                std::abs(p.blue() - q.blue()), std::abs(p.alpha() - q.alpha())});
        }
    }
    return largest;
}

}  // namespace

// Later frames copy the label's kept image; they must show what the first frame drew,
// at a fraction of a pixel, under a view's rotation and after the text changes.
TEST(LabelTests, FramesDrawnFromTheKeptImageMatchTheTextDrawnDirectly)
{
    auto window = std::make_shared<Window>();
    window->setFrame({0, 0, 200, 120});
    window->setBackgroundColor(Color::hex(0x202040));
    auto holder = std::make_shared<View>();
    // At scale 3 this origin falls on device pixel (1.11, 31.8), off the pixel grid in both
    // directions.
    holder->setFrame({0.37, 10.6, 200, 100});
    window->addSubview(holder);
    auto plain = makeLabel(kSentence, 2);
    plain->setFont(Font::system(30, FontWeight::Bold));
    plain->setTextColor(Color::hex(0xFFEECC));
    plain->setFrame({3.3, 0, 190, 70});
    holder->addSubview(plain);
    // The kept image must also hold what an overridden drawText paints, here both of its passes.
    auto outlined = std::make_shared<OutlinedLabel>("Zarvish");
    outlined->setFont(Font::system(24, FontWeight::Heavy));
    outlined->setFrame({10, 70, 150, 30});
    holder->addSubview(outlined);

    for (const double angle : {0.0, 0.05}) {
        SCOPED_TRACE(angle);
        holder->setTransform(AffineTransform::rotation(angle));
        // Three frames without a change between them: the first two may differ by the tolerance,
        // the last two not at all.
        const QImage direct = QtGraphicsContext::renderToImage(*window, 3);
        const QImage second = QtGraphicsContext::renderToImage(*window, 3);
        const QImage kept = QtGraphicsContext::renderToImage(*window, 3);
        // Upright, the copy lands on whole pixels (text blended twice rounds a little
        // differently); rotated, it is resampled once, which moves edge pixels.
        const int tolerance = angle == 0 ? 6 : 160;
        EXPECT_LE(largestDifference(direct, second), tolerance);
        EXPECT_LE(largestDifference(second, kept), 0) << "the kept image is drawn again as it was";
    }
    holder->setTransform(AffineTransform::identity());
    (void)QtGraphicsContext::renderToImage(*window, 3);
    // The frame before this one is thrown away, so that this one is a repeated frame and not the
    // first after the transform changed.
    const QImage before = QtGraphicsContext::renderToImage(*window, 3);
    plain->setText("Another text entirely");
    const QImage changed = QtGraphicsContext::renderToImage(*window, 3);
    // A stale kept image would give a difference near 0, while new glyphs change some pixel by
    // more than 100.
    EXPECT_GT(largestDifference(before, changed), 100) << "a new text is drawn at once";
    (void)QtGraphicsContext::renderToImage(*window, 3);
    // Again one frame is skipped, then a later one has to match the first drawing of the new text
    // within the upright tolerance.
    EXPECT_LE(largestDifference(changed, QtGraphicsContext::renderToImage(*window, 3)), 6);
}
