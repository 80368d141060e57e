#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Platform/Foundation/Console.h"
#include "Platform/UI/Core/ConstraintLayoutEngine.h"
#include "Platform/UI/Core/Screen.h"
#include "Platform/UI/Core/View.h"
#include "Platform/UI/Core/Window.h"
#include "Platform/UI/Layout/Constraint.h"
#include "Support/ReleaseContracts.h"

namespace {

using platform::AnimationRecorder;
using platform::Color;
using platform::ConsoleCapture;
using platform::Constraint;
using platform::DevicePreset;
using platform::LayoutAxis;
using platform::Point;
using platform::Rect;
using platform::Screen;
using platform::Size;
using platform::View;
using platform::Window;

// A view with a settable natural size, and a height that follows from its width when it
// wraps: `characters` glyphs of 10 points on lines of `lineHeight`.
class SizedView : public View {
public:
    // Used while `characters` is zero. The default leaves both axes without a natural size, so a
    // test sets this before the first pass that needs it.
    Size size{kNoIntrinsicMetric, kNoIntrinsicMetric};
    int characters = 0;
    double lineHeight = 17;

    // Gives the unwrapped, single-line size when there is text: 45 characters give 450 by 17. A
    // positive `characters` takes precedence over `size`.
    [[nodiscard]] Size intrinsicContentSize() const override
    {
        if (characters > 0) return {characters * 10.0, lineHeight};
        return size;
    }
    // Derives the height from a width that is already decided. With 45 characters at width 300,
    // 450 / 300 rounds up to 2 lines, so the result is 300 by 34. Text shorter than the width
    // reports its own length instead of filling the line.
    [[nodiscard]] Size intrinsicContentSizeForWidth(double width) const override
    {
        // Without text or a usable width there is nothing to wrap, and returning here also keeps a
        // zero width out of the division below.
        if (characters <= 0 || width <= 0) return intrinsicContentSize();
        const double lines = std::ceil(characters * 10.0 / std::floor(width));
        return {std::min(width, characters * 10.0), lines * lineHeight};
    }
};

// A window the size of the device with a full-screen root view, as a screen is shown.
class LayoutFixture : public testing::Test {
protected:
    void SetUp() override { useDevice("tall"); }
    // The device belongs to Screen rather than to the fixture, so a test that switched it would
    // otherwise leave its choice to whichever test runs next.
    void TearDown() override { Screen::setDevice(DevicePreset::defaultPreset()); }

    // Switches the device and then rebuilds the window and root, in that order, because both take
    // their frames from the new screen bounds. Views added under the earlier root do not carry
    // over, so a test that calls this must add its views again.
    void useDevice(const std::string& name)
    {
        // The lookup result is dereferenced unchecked, so the name must be one that DevicePreset
        // knows, such as "tall" or "compact".
        Screen::setDevice(*DevicePreset::named(name));
        window = std::make_shared<Window>();
        window->setFrame(Screen::main().bounds());
        root = std::make_shared<View>();
        root->setFrame(Screen::main().bounds());
        window->addSubview(root);
    }

    // Puts the new view into the tree before returning it, so that constraints to its relatives
    // can be activated straight away; activation between separate trees is refused.
    template <typename T = View>
    std::shared_ptr<T> add(View& parent)
    {
        auto view = std::make_shared<T>();
        parent.addSubview(view);
        return view;
    }

    // Runs a pass if one is pending. Starting from the window covers the whole tree, whichever
    // view was changed.
    void layout() { window->layoutIfNeeded(); }

    std::shared_ptr<Window> window;
    std::shared_ptr<View> root;
};

// Frames are compared in the superview's coordinates, so a nested view's expected origin is
// relative to its parent, not to the screen. The small tolerance absorbs floating-point error from
// solving while still catching a half-point rounding.
void expectFrame(const View& view, const Rect& expected, const std::string& context = {})
{
    const Rect frame = view.frame();
    EXPECT_NEAR(frame.x(), expected.x(), 1e-6) << context;
    EXPECT_NEAR(frame.y(), expected.y(), 1e-6) << context;
    EXPECT_NEAR(frame.width(), expected.width(), 1e-6) << context;
    EXPECT_NEAR(frame.height(), expected.height(), 1e-6) << context;
}

struct FrameCase {
    const char* name;
    // Returns constraints without activating them; the test loop does that once for the whole set.
    // A std::function is needed because some cases capture the scaled inset.
    std::function<std::vector<Constraint>(View& root, View& view)> build;
    Rect expected;  // on the tall device, 393 × 852 with margins 59 and 34
};

// Runs the cases one after another on the same root, with a fresh view for each, so a case is
// independent of those before it.
TEST_F(LayoutFixture, SolvesEdgesCentresSizesMultipliersRelationsAndPriorities)
{
    // The constraints use the scaled value while the expected frames spell out 20, which holds
    // because the tall device scales by 1.
    const double s20 = platform::scaled(20);
    const std::vector<FrameCase> cases = {
        {"leading and trailing inset, top below the top margin, fixed height",
         [&](View& r, View& v) {
             // Trailing insets are negative because the constant is added to the other anchor's
             // position: the right edge is 393 - 20 = 373, which leaves a width of 373 - 20 = 353.
             return std::vector{v.leadingAnchor().equalTo(r.leadingAnchor(), s20),
                                v.trailingAnchor().equalTo(r.trailingAnchor(), -s20),
                                v.topAnchor().equalTo(r.layoutMarginsGuide().topAnchor()),
                                v.heightAnchor().equalToConstant(44)};
         },
         {20, 59, 353, 44}},
        {"centred with a fixed size",
         [](View& r, View& v) {
             // The origin follows from centre and size: (393 - 249) / 2 = 72 and (852 - 73) / 2 =
             // 389.5. The half point is expected as it is, so solved frames must not be rounded to
             // whole points.
             return std::vector{v.centerXAnchor().equalTo(r.centerXAnchor()),
                                v.centerYAnchor().equalTo(r.centerYAnchor()), v.widthAnchor().equalToConstant(249),
                                v.heightAnchor().equalToConstant(73)};
         },
         {72, 389.5, 249, 73}},
        {"half the width less a constant, left and right anchors",
         [](View& r, View& v) {
             // The multiplier applies before the constant: 393 * 0.5 - 27 = 169.5. The height then
             // refers to the view's own width, 2 * 169.5 = 339, so one solved dimension feeds the
             // other.
             return std::vector{v.widthAnchor().equalTo(r.widthAnchor(), 0.5, -27),
                                v.rightAnchor().equalTo(r.rightAnchor()), v.topAnchor().equalTo(r.topAnchor()),
                                v.heightAnchor().equalTo(v.widthAnchor(), 2, 0)};
         },
         {393 - 169.5, 0, 169.5, 339}},
        {"bottom on the bottom margin less a constant, size from the other dimension",
         [&](View& r, View& v) {
             // No origin is given directly; it comes from the far edges less the size. The right
             // edge is 373, so x is 323, and the bottom edge is 852 - 34 - 9 = 809, so y is 759.
             return std::vector{v.trailingAnchor().equalTo(r.trailingAnchor(), -s20),
                                v.bottomAnchor().equalTo(r.layoutMarginsGuide().bottomAnchor(), -9),
                                v.widthAnchor().equalToConstant(50), v.heightAnchor().equalTo(v.widthAnchor())};
         },
         {323, 852 - 34 - 9 - 50, 50, 50}},
        {"a fraction of the height, edges to edges",
         [](View& r, View& v) {
             // Half of 852 is 426, and pinning the bottom puts the top at 852 - 426 = 426.
             return std::vector{
                 v.leadingAnchor().equalTo(r.leadingAnchor()), v.trailingAnchor().equalTo(r.trailingAnchor()),
                 v.heightAnchor().equalTo(r.heightAnchor(), 0.5, 0), v.bottomAnchor().equalTo(r.bottomAnchor())};
         },
         {0, 426, 393, 426}},
        {"less-or-equal caps a weaker wish",
         [](View& r, View& v) {
             // An optional wish that cannot be met in full is still approached as far as the
             // required limits allow: 300 wide stops at the cap of 100, and 10 high stops at the
             // floor of 60.
             return std::vector{v.leadingAnchor().equalTo(r.leadingAnchor()),
                                v.topAnchor().equalTo(r.topAnchor()),
                                v.widthAnchor().lessThanOrEqualToConstant(100),
                                v.widthAnchor().equalToConstant(300).withPriority(500),
                                v.heightAnchor().greaterThanOrEqualToConstant(60),
                                v.heightAnchor().equalToConstant(10).withPriority(500)};
         },
         {0, 0, 100, 60}},
        {"of two optional wishes the stronger wins",
         [](View& r, View& v) {
             // The two positions contradict each other, but both are optional, so the conflict is
             // settled by priority: 750 outranks 250 and x is 30.
             return std::vector{v.leadingAnchor().equalTo(r.leadingAnchor(), 10).withPriority(250),
                                v.leadingAnchor().equalTo(r.leadingAnchor(), 30).withPriority(750),
                                v.topAnchor().equalTo(r.topAnchor()), v.widthAnchor().equalToConstant(10),
                                v.heightAnchor().equalToConstant(10)};
         },
         {30, 0, 10, 10}},
        {"bottom at most a constant above the container's bottom, pulled down weakly",
         [](View& r, View& v) {
             // The weak height of 5000 acts as a pull that the required limit stops. The bottom
             // may reach 852 - 20 = 832, and with the top at 30 that leaves 802, which is 852 -
             // 50.
             return std::vector{v.leadingAnchor().equalTo(r.leadingAnchor()), v.widthAnchor().equalToConstant(10),
                                v.topAnchor().equalTo(r.topAnchor(), 30),
                                v.bottomAnchor().lessThanOrEqualTo(r.bottomAnchor(), -20),
                                v.heightAnchor().equalToConstant(5000).withPriority(250)};
         },
         {0, 30, 10, 852 - 50}},
    };
    for (const auto& testCase : cases) {
        auto view = add(*root);
        Constraint::activate(testCase.build(*root, *view));
        layout();
        expectFrame(*view, testCase.expected, testCase.name);
        // Takes the view's constraints to the root out of the layout, so the next case starts with
        // the root alone.
        view->removeFromSuperview();
    }
}

// Positions pass down the chain: the button ends at 59 + 44 = 103, the label starts 76 below at
// 179, and the title starts at the label's end, 203. The constraints name neighbours rather than
// absolute positions, so the solver has to carry each result on to the next view.
TEST_F(LayoutFixture, ChainsOfViewsFollowEachOther)
{
    // The card screen's header: a button on the top margin, a label below it, a title below that.
    auto button = add(*root), label = add(*root), title = add(*root);
    const double s = Screen::main().scaled(1);
    Constraint::activate(
        {button->topAnchor().equalTo(root->layoutMarginsGuide().topAnchor()),
         button->leadingAnchor().equalTo(root->leadingAnchor(), 20 * s), button->widthAnchor().equalToConstant(44 * s),
         button->heightAnchor().equalToConstant(44 * s), label->topAnchor().equalTo(button->bottomAnchor(), 76 * s),
         label->leadingAnchor().equalTo(root->leadingAnchor(), 20 * s), label->heightAnchor().equalToConstant(24 * s),
         label->widthAnchor().equalToConstant(100), title->topAnchor().equalTo(label->bottomAnchor()),
         title->leadingAnchor().equalTo(root->leadingAnchor(), 20 * s),
         title->trailingAnchor().equalTo(root->trailingAnchor(), -20 * s),
         title->heightAnchor().equalToConstant(43 * s)});
    layout();
    expectFrame(*button, {20, 59, 44, 44});
    expectFrame(*label, {20, 59 + 44 + 76, 100, 24});
    expectFrame(*title, {20, 59 + 44 + 76 + 24, 353, 43});
}

struct IntrinsicCase {
    const char* name;
    // Takes a SizedView rather than a plain view so that a case can change hugging or compression
    // priorities before its constraints are activated.
    std::function<std::vector<Constraint>(View& root, SizedView& view)> build;
    Rect expected;
};

// An intrinsic size acts as two optional wishes per axis: hugging resists growing past it and
// compression resistance resists shrinking below it. The cases set other constraints against those
// wishes from both sides, which pins down how the default priorities rank.
TEST_F(LayoutFixture, IntrinsicSizesHoldByHuggingAndCompressionResistance)
{
    const std::vector<IntrinsicCase> cases = {
        {"placed only: takes its intrinsic size",
         [](View& r, SizedView& v) {
             return std::vector{v.leadingAnchor().equalTo(r.leadingAnchor(), 5),
                                v.topAnchor().equalTo(r.topAnchor(), 7)};
         },
         {5, 7, 100, 20}},
        {"a required stretch beats hugging",
         [](View& r, SizedView& v) {
             return std::vector{v.leadingAnchor().equalTo(r.leadingAnchor()),
                                v.trailingAnchor().equalTo(r.trailingAnchor()), v.topAnchor().equalTo(r.topAnchor())};
         },
         {0, 0, 393, 20}},
        {"hugging beats a weaker stretch",
         [](View& r, SizedView& v) {
             // The trailing wish at 200 would stretch the view to 393, but it ranks below the
             // default hugging, so the width stays at 100.
             return std::vector{v.leadingAnchor().equalTo(r.leadingAnchor()),
                                v.trailingAnchor().equalTo(r.trailingAnchor()).withPriority(200),
                                v.topAnchor().equalTo(r.topAnchor())};
         },
         {0, 0, 100, 20}},
        {"compression resistance beats a weaker squeeze",
         [](View& r, SizedView& v) {
             // Even 700 is not enough to squeeze the view to 50, so the default compression
             // resistance has to rank above that.
             return std::vector{v.leadingAnchor().equalTo(r.leadingAnchor()), v.topAnchor().equalTo(r.topAnchor()),
                                v.widthAnchor().equalToConstant(50).withPriority(700)};
         },
         {0, 0, 100, 20}},
        {"lowered compression resistance gives way",
         [](View& r, SizedView& v) {
             // The same squeeze as in the case before now wins, since 700 outranks the lowered
             // 600. The change is limited to the horizontal axis, and the height stays 20.
             v.setContentCompressionResistancePriority(LayoutAxis::Horizontal, 600);
             return std::vector{v.leadingAnchor().equalTo(r.leadingAnchor()), v.topAnchor().equalTo(r.topAnchor()),
                                v.widthAnchor().equalToConstant(50).withPriority(700)};
         },
         {0, 0, 50, 20}},
        {"raised hugging holds against a stronger stretch",
         [](View& r, SizedView& v) {
             // Hugging at 800 outranks the pull to the bottom edge at 700, so the height stays 20
             // instead of growing to 852.
             v.setContentHuggingPriority(LayoutAxis::Vertical, 800);
             return std::vector{v.leadingAnchor().equalTo(r.leadingAnchor()), v.topAnchor().equalTo(r.topAnchor()),
                                v.bottomAnchor().equalTo(r.bottomAnchor()).withPriority(700)};
         },
         {0, 0, 100, 20}},
    };
    for (const auto& testCase : cases) {
        auto view = add<SizedView>(*root);
        view->size = {100, 20};
        Constraint::activate(testCase.build(*root, *view));
        layout();
        expectFrame(*view, testCase.expected, testCase.name);
        view->removeFromSuperview();
    }
}

// Two views share a row that is wider than their natural widths together, so one has to give. The
// default hugging sits below 251, so a single step on the icon is enough to decide that the name
// stretches.
TEST_F(LayoutFixture, InBetweenTwoIntrinsicViewsTheOneThatHugsLessStretches)
{
    auto name = add<SizedView>(*root), icon = add<SizedView>(*root);
    name->size = {80, 18};
    icon->size = {18, 18};
    icon->setContentHuggingPriority(LayoutAxis::Horizontal, 251);
    Constraint::activate(
        {name->leadingAnchor().equalTo(root->leadingAnchor(), 16), name->topAnchor().equalTo(root->topAnchor()),
         name->trailingAnchor().equalTo(icon->leadingAnchor()),
         icon->trailingAnchor().equalTo(root->trailingAnchor(), -16), icon->topAnchor().equalTo(root->topAnchor())});
    layout();
    // The row is 393 - 32 = 361 wide; the icon keeps its 18 and the name takes the remaining 343
    // instead of its natural 80.
    expectFrame(*name, {16, 0, 393 - 32 - 18, 18});
    expectFrame(*icon, {393 - 16 - 18, 0, 18, 18});
}

// Changing what a view would report is not noticed by itself. The middle pass expects the old
// frame, and the new size is expected once the view has been invalidated, which also marks the
// window as needing a pass.
TEST_F(LayoutFixture, InvalidatingTheIntrinsicSizeLaysOutAgain)
{
    auto label = add<SizedView>(*root);
    label->size = {100, 20};
    Constraint::activate(
        {label->leadingAnchor().equalTo(root->leadingAnchor()), label->topAnchor().equalTo(root->topAnchor())});
    layout();
    label->size = {150, 30};
    layout();
    expectFrame(*label, {0, 0, 100, 20}, "the size is asked for once per invalidation");
    label->invalidateIntrinsicContentSize();
    EXPECT_TRUE(window->needsLayoutPass());
    layout();
    expectFrame(*label, {0, 0, 150, 30});
}

// The rating popup: centred, 300 scaled wide, its height the sum of its contents.
struct Popup {
    std::shared_ptr<View> popup;
    std::shared_ptr<SizedView> label;
    std::shared_ptr<View> button;
};

// Builds the popup without a height constraint. The vertical chain runs from the popup's top
// through label and button to its bottom, so the height is whatever the contents add up to. The
// label's width comes from the popup, and its height in turn from that width.
Popup makePopup(View& container)
{
    Popup p{std::make_shared<View>(), std::make_shared<SizedView>(), std::make_shared<View>()};
    // All three views join the tree before activation, because the constraints link them to the
    // container and to one another.
    container.addSubview(p.popup);
    p.popup->addSubview(p.label);
    p.popup->addSubview(p.button);
    const double s = Screen::main().scaled(1);
    Constraint::activate({p.popup->centerXAnchor().equalTo(container.centerXAnchor()),
                          p.popup->centerYAnchor().equalTo(container.centerYAnchor()),
                          p.popup->widthAnchor().equalToConstant(300 * s),
                          p.label->topAnchor().equalTo(p.popup->topAnchor(), 20 * s),
                          p.label->leadingAnchor().equalTo(p.popup->leadingAnchor()),
                          p.label->trailingAnchor().equalTo(p.popup->trailingAnchor()),
                          p.button->topAnchor().equalTo(p.label->bottomAnchor(), 20 * s),
                          p.button->leadingAnchor().equalTo(p.popup->leadingAnchor(), 35 * s),
                          p.button->trailingAnchor().equalTo(p.popup->trailingAnchor(), -35 * s),
                          p.button->heightAnchor().equalToConstant(50 * s),
                          p.button->bottomAnchor().equalTo(p.popup->bottomAnchor(), -20 * s)});
    return p;
}

// Needs the width solved before the label's height is known, and that height before the popup can
// be centred. On the tall device the label is 34 high, so the popup is 20 + 34 + 20 + 50 + 20 =
// 144 high and starts at (852 - 144) / 2 = 354.
TEST_F(LayoutFixture, ContentSizedPopupTakesItsHeightFromTheLabelHeightForItsWidth)
{
    for (const char* device : {"tall", "compact"}) {
        useDevice(device);
        // Read after the device switch, since the factor differs between the devices.
        const double s = Screen::main().scaled(1);
        const Popup p = makePopup(*root);
        p.label->characters = 45;  // 450 points of text: two lines at 300 scaled, three at 281
        layout();
        const double width = 300 * s;
        // Repeats the line count of SizedView, including the rounding down of the width, so the
        // expectation matches the view on devices where the scaled width is fractional.
        const double labelHeight = std::ceil(450 / std::floor(width)) * 17;
        const double height = 20 * s + labelHeight + 20 * s + 50 * s + 20 * s;
        const Size screen = Screen::main().bounds().size;
        expectFrame(*p.popup, {(screen.width - width) / 2, (screen.height - height) / 2, width, height}, device);
        // Label and button are given relative to the popup, so their expected origins leave out
        // the popup's centred position.
        expectFrame(*p.label, {0, 20 * s, width, labelHeight}, device);
        expectFrame(*p.button, {35 * s, 20 * s + labelHeight + 20 * s, width - 70 * s, 50 * s}, device);

        // Longer text changes the label alone, yet the popup has to grow with it. On the tall
        // device, 1000 / 300 rounds up to 4 lines, or 68, so the popup goes from 144 to 178.
        p.label->characters = 100;
        p.label->invalidateIntrinsicContentSize();
        layout();
        const double longer = std::ceil(1000 / std::floor(width)) * 17;
        EXPECT_NEAR(p.popup->frame().height(), height - labelHeight + longer, 1e-6) << device;
    }
}

TEST_F(LayoutFixture, UpdatedConstantsMoveViewsAtTheNextPass)
{
    const double s = Screen::main().scaled(1);
    auto button = add(*root), label = add(*root), stack = add(*root);
    // These constraints are kept in variables so they can be changed later. The list passed to
    // activate holds copies, and the test relies on a copy and its variable standing for the same
    // constraint.
    Constraint labelTop = label->topAnchor().equalTo(button->bottomAnchor(), 30 * s);
    Constraint labelLeading = label->leadingAnchor().equalTo(root->leadingAnchor());
    Constraint stackBottom = stack->bottomAnchor().equalTo(root->layoutMarginsGuide().bottomAnchor(), -50 * s);
    Constraint::activate(
        {button->topAnchor().equalTo(root->layoutMarginsGuide().topAnchor()),
         button->leadingAnchor().equalTo(root->leadingAnchor()), button->widthAnchor().equalToConstant(44),
         button->heightAnchor().equalToConstant(44), labelTop, labelLeading, label->widthAnchor().equalToConstant(10),
         label->heightAnchor().equalToConstant(24), stack->topAnchor().equalTo(label->bottomAnchor(), 25),
         stack->leadingAnchor().equalTo(root->leadingAnchor()), stack->trailingAnchor().equalTo(root->trailingAnchor()),
         stackBottom});
    layout();
    EXPECT_NEAR(label->frame().y(), 59 + 44 + 30, 1e-6);
    EXPECT_NEAR(stack->frame().maxY(), 852 - 34 - 50, 1e-6);

    // A configuration value with banners on arrives.
    labelTop.setConstant(76 * s);
    // The stack is pinned at both ends, so moving the two constants shifts and resizes it: its top
    // goes to 59 + 44 + 76 + 24 + 25 = 228 and its bottom to 852 - 34 = 818, which makes it 590
    // high.
    stackBottom.setConstant(0);
    EXPECT_TRUE(window->needsLayoutPass());
    layout();
    EXPECT_NEAR(label->frame().y(), 59 + 44 + 76, 1e-6);
    EXPECT_NEAR(stack->frame().y(), 59 + 44 + 76 + 24 + 25, 1e-6);
    EXPECT_NEAR(stack->frame().maxY(), 852 - 34, 1e-6);
    EXPECT_EQ(labelTop.constant(), 76 * s);

    // Lowering a priority lets a weaker wish take over; raising it back restores the constraint.
    label->leadingAnchor().equalTo(root->leadingAnchor(), 40).withPriority(500).activate();
    // At 400 the original position ranks below the competing one at 500, so x becomes 40. The
    // competitor stays active afterwards, and going back to 1000 is enough to override it.
    labelLeading.setPriority(400);
    layout();
    EXPECT_NEAR(label->frame().x(), 40, 1e-6);
    labelLeading.setPriority(1000);
    layout();
    EXPECT_NEAR(label->frame().x(), 0, 1e-6);
}

// Compares the margins of views in different places: the root and the window's safe area must
// agree because both cover the screen, while an inner view away from the top and bottom edges must
// get none. On the tall device the covered height is 852 - 59 - 34 = 759.
TEST_F(LayoutFixture, LayoutMarginsAreTheDevicesTopAndBottomMarginsWhereAViewCoversThem)
{
    struct Preset {
        const char* name;
        double top;
        double bottom;
    };
    for (const Preset& preset : {Preset{"tall", 59, 34}, Preset{"compact", 20, 0}}) {
        useDevice(preset.name);
        const Size screen = Screen::main().bounds().size;
        // The nested view hangs in `inner` and follows its margins. If the device margins were
        // wrongly applied there, its origin would no longer be 0 and its height no longer the
        // screen's less 400.
        auto inMargins = add(*root), inSafeArea = add(*root), inner = add(*root), nested = add(*inner);
        Constraint::activate(
            {inMargins->topAnchor().equalTo(root->layoutMarginsGuide().topAnchor()),
             inMargins->bottomAnchor().equalTo(root->layoutMarginsGuide().bottomAnchor()),
             inMargins->leadingAnchor().equalTo(root->layoutMarginsGuide().leadingAnchor()),
             inMargins->trailingAnchor().equalTo(root->layoutMarginsGuide().trailingAnchor()),
             inSafeArea->topAnchor().equalTo(window->safeAreaLayoutGuide().topAnchor()),
             inSafeArea->heightAnchor().equalTo(window->safeAreaLayoutGuide().heightAnchor()),
             inSafeArea->leadingAnchor().equalTo(root->leadingAnchor()), inSafeArea->widthAnchor().equalToConstant(10),
             // A view well clear of the screen's edges has no margins.
             inner->topAnchor().equalTo(root->topAnchor(), 200),
             inner->bottomAnchor().equalTo(root->bottomAnchor(), -200),
             inner->leadingAnchor().equalTo(root->leadingAnchor()),
             inner->trailingAnchor().equalTo(root->trailingAnchor()),
             nested->topAnchor().equalTo(inner->layoutMarginsGuide().topAnchor()),
             nested->bottomAnchor().equalTo(inner->layoutMarginsGuide().bottomAnchor()),
             nested->leadingAnchor().equalTo(inner->leadingAnchor()), nested->widthAnchor().equalToConstant(10)});
        layout();
        const double height = screen.height - preset.top - preset.bottom;
        expectFrame(*inMargins, {0, preset.top, screen.width, height}, preset.name);
        expectFrame(*inSafeArea, {0, preset.top, 10, height}, preset.name);
        expectFrame(*nested, {0, 0, 10, screen.height - 400}, preset.name);
    }
}

// Expects the content at 59 + 90 = 149, which depends on margins that exist once the page's own
// frame is solved. The final check makes sure that settling this does not leave another pass
// pending.
TEST_F(LayoutFixture, MarginsOfAViewLaidOutByConstraintsFollowItsSolvedFrame)
{
    // A full-screen page whose own frame comes from constraints: its margins are known
    // only once it is placed, and the content under them is placed in the same pass.
    auto page = add(*root), content = add(*page);
    Constraint::activate(
        {page->topAnchor().equalTo(root->topAnchor()), page->bottomAnchor().equalTo(root->bottomAnchor()),
         page->leadingAnchor().equalTo(root->leadingAnchor()), page->trailingAnchor().equalTo(root->trailingAnchor()),
         content->topAnchor().equalTo(page->layoutMarginsGuide().topAnchor(), 90),
         content->leadingAnchor().equalTo(page->leadingAnchor()), content->widthAnchor().equalToConstant(10),
         content->heightAnchor().equalToConstant(10)});
    layout();
    expectFrame(*content, {0, 59 + 90, 10, 10});
    EXPECT_FALSE(window->needsLayoutPass());
}

TEST_F(LayoutFixture, RemovingAViewDropsTheConstraintsThatLeaveItsSubtree)
{
    auto anchorView = add(*root), inside = add(*anchorView), follower = add(*root);
    // This constraint crosses the edge of the subtree that is removed later, while the next one
    // lies wholly inside it. Both handles are kept so their state can be checked afterwards.
    const Constraint toRemoved = follower->topAnchor().equalTo(anchorView->bottomAnchor(), 10);
    const Constraint withinRemoved = inside->topAnchor().equalTo(anchorView->topAnchor(), 5);
    Constraint::activate(
        {anchorView->topAnchor().equalTo(root->topAnchor(), 100), anchorView->heightAnchor().equalToConstant(50),
         anchorView->leadingAnchor().equalTo(root->leadingAnchor()), anchorView->widthAnchor().equalToConstant(50),
         toRemoved, withinRemoved, follower->leadingAnchor().equalTo(root->leadingAnchor()),
         follower->widthAnchor().equalToConstant(10), follower->heightAnchor().equalToConstant(10)});
    layout();
    expectFrame(*follower, {0, 160, 10, 10});

    // Removal deactivates the constraint that reaches outside and leaves the inner one active, so
    // the subtree keeps its own layout when it is put back.
    anchorView->removeFromSuperview();
    EXPECT_FALSE(toRemoved.isActive());
    EXPECT_TRUE(withinRemoved.isActive());
    EXPECT_FALSE(anchorView->constraints().empty());
    layout();
    // The follower has lost its vertical position but still has its height and horizontal
    // constraints, so its last y of 100 + 50 + 10 = 160 stands in for the missing one.
    expectFrame(*follower, {0, 160, 10, 10}, "keeps its last frame where nothing decides it");

    root->addSubview(anchorView);
    EXPECT_FALSE(toRemoved.isActive()) << "dropped for good";
    // Putting the view back does not revive the dropped constraint, so the follower needs a new
    // one to move from 160.
    follower->topAnchor().equalTo(root->topAnchor(), 3).activate();
    layout();
    EXPECT_NEAR(follower->frame().y(), 3, 1e-6);

    // A removed view that is released leaves nothing behind in the engine.
    std::weak_ptr<View> gone = anchorView;
    anchorView->removeFromSuperview();
    anchorView.reset();
    inside.reset();
    // The handle to the inner constraint is still in scope here, so this also requires that a
    // constraint does not keep its views alive.
    EXPECT_TRUE(gone.expired());
    layout();
    EXPECT_NEAR(follower->frame().y(), 3, 1e-6);
}

TEST_F(LayoutFixture, RefusesConstraintsBetweenTreesAndUnsatisfiableOnesWithAConsoleLine)
{
    auto detached = std::make_shared<View>();
    detached->setAccessibilityIdentifier("detached");
    auto inWindow = add(*root);
    Constraint across = inWindow->topAnchor().equalTo(detached->topAnchor());
    EXPECT_DEATH(across.activate(), "the views of a constraint are in one tree: .*detached\\.top");
    {
        ReleaseContracts release;
        ConsoleCapture console;
        across.activate();
        EXPECT_FALSE(across.isActive());
        ASSERT_EQ(console.lines().size(), 1u);
        EXPECT_NE(console.lines().front().find("detached.top"), std::string::npos) << console.lines().front();
    }

    // Two required widths that cannot both hold: the second is left out, the rest holds.
    ConsoleCapture console;
    Constraint::activate({inWindow->leadingAnchor().equalTo(root->leadingAnchor()),
                          inWindow->topAnchor().equalTo(root->topAnchor()),
                          inWindow->heightAnchor().equalToConstant(10), inWindow->widthAnchor().equalToConstant(100),
                          inWindow->widthAnchor().equalToConstant(200).withIdentifier("too wide")});
    layout();
    layout();
    expectFrame(*inWindow, {0, 0, 100, 10});
    ASSERT_EQ(console.lines().size(), 1u) << "reported once";
    EXPECT_NE(console.lines().front().find("\"too wide\""), std::string::npos) << console.lines().front();

    // A constraint whose view is gone cannot be activated.
    Constraint orphan = detached->widthAnchor().equalToConstant(1);
    detached.reset();
    orphan.activate();
    EXPECT_FALSE(orphan.isActive());
    Constraint empty;
    empty.activate();
    empty.setConstant(3);
    EXPECT_FALSE(empty.isActive());
}

// A frame set by hand counts as fixed input to the solver. The child gets 200 - 10 - 10 = 180 by
// 100 - 5 = 95 inside it, and the `sized` view takes its width from a constraint and the rest from
// its frame.
TEST_F(LayoutFixture, ViewsWithoutConstraintsKeepTheirFramesAndPinTheViewsLaidOutInThem)
{
    auto manual = add(*root), child = add(*manual), sized = add(*root);
    manual->setFrame({30, 40, 200, 100});
    sized->setFrame({7, 8, 9, 10});
    Constraint::activate({child->leadingAnchor().equalTo(manual->leadingAnchor(), 10),
                          child->trailingAnchor().equalTo(manual->trailingAnchor(), -10),
                          child->topAnchor().equalTo(manual->topAnchor(), 5),
                          child->bottomAnchor().equalTo(manual->bottomAnchor()),
                          sized->widthAnchor().equalToConstant(50)});
    layout();
    expectFrame(*manual, {30, 40, 200, 100});
    expectFrame(*child, {10, 5, 180, 95});
    expectFrame(*sized, {7, 8, 50, 10}, "the frame holds where the constraints leave it free");

    // Setting a frame is enough to bring about a new pass: the child follows to 300 - 20 = 280 by
    // 60 - 5 = 55, and the width of 3 given to `sized` is replaced by the constrained 50.
    manual->setFrame({0, 0, 300, 60});
    sized->setFrame({1, 2, 3, 4});
    layout();
    expectFrame(*child, {10, 5, 280, 55});
    expectFrame(*sized, {1, 2, 50, 4});
}

// Scrolling moves the bounds origin, which changes where content appears but not where it is laid
// out. The follower outside the scroller is tied to the content, so it would drift if the solver
// took the offset into account.
TEST_F(LayoutFixture, AViewInAScrolledSuperviewKeepsItsPlaceInTheContent)
{
    auto scroller = add(*root), content = add(*scroller), follower = add(*root);
    Constraint::activate(
        {scroller->topAnchor().equalTo(root->topAnchor(), 100),
         scroller->leadingAnchor().equalTo(root->leadingAnchor()),
         scroller->trailingAnchor().equalTo(root->trailingAnchor()), scroller->heightAnchor().equalToConstant(300),
         content->topAnchor().equalTo(scroller->topAnchor(), 20),
         content->leadingAnchor().equalTo(scroller->leadingAnchor(), 10), content->widthAnchor().equalToConstant(50),
         content->heightAnchor().equalToConstant(600), follower->topAnchor().equalTo(content->bottomAnchor(), 5),
         follower->leadingAnchor().equalTo(root->leadingAnchor()), follower->widthAnchor().equalToConstant(1),
         follower->heightAnchor().equalToConstant(1)});
    layout();
    // Moves the origin and keeps the size, so a changed frame could not be blamed on a resized
    // scroller. On screen the content then starts at 100 + 20 - 250 = -130, while its frame stays
    // at y 20.
    scroller->setBounds({{0, 250}, scroller->bounds().size});
    layout();
    expectFrame(*content, {10, 20, 50, 600});
    EXPECT_NEAR(content->convertToWindow({0, 0}).y, 100 + 20 - 250, 1e-6);
    EXPECT_NEAR(follower->frame().y(), 100 + 20 + 600 + 5, 1e-6) << "layout ignores scrolling";
}

// Records which views an animation block would animate.
class RecordingAnimation : public AnimationRecorder {
public:
    // A frame change reaches the recorder as a centre and a bounds change, so these two callbacks
    // note the view and the others are left empty. A view can appear more than once.
    void recordCenter(View& view, Point) override { animated.push_back(&view); }
    void recordBounds(View& view, Rect) override { animated.push_back(&view); }
    void recordTransform(View&, platform::AffineTransform) override {}
    void recordAlpha(View&, double) override {}
    void recordBackgroundColor(View&, Color) override {}
    void recordBorderColor(View&, Color) override {}
    // Holds plain pointers without owning the views, so a test has to keep those views alive while
    // it reads the list.
    std::vector<View*> animated;
};

// What counts is when the pass runs, not when the constant changes: the first change is made
// before the recorder is set and is still animated, because the pass happens while it is current.
TEST_F(LayoutFixture, FramesAnimateOnlyWhenTheLayoutPassRunsInsideAnAnimation)
{
    auto view = add(*root);
    Constraint top = view->topAnchor().equalTo(root->topAnchor(), 10);
    Constraint::activate({top, view->leadingAnchor().equalTo(root->leadingAnchor()),
                          view->widthAnchor().equalToConstant(10), view->heightAnchor().equalToConstant(10)});
    // Gives the view its first frame outside any animation, so the recorder later sees just the
    // move from 10 to 20.
    layout();

    RecordingAnimation animation;
    top.setConstant(20);
    AnimationRecorder::setCurrent(&animation);
    view->layoutIfNeeded();
    // Cleared right after the pass, since the recorder is a local object whose address must not
    // stay current beyond this test, and since the last part needs a pass without one.
    AnimationRecorder::setCurrent(nullptr);
    EXPECT_NEAR(view->frame().y(), 20, 1e-6);
    // Without this check the loop below would pass on an empty list.
    ASSERT_FALSE(animation.animated.empty());
    for (View* animated : animation.animated) EXPECT_EQ(animated, view.get());

    animation.animated.clear();
    top.setConstant(30);
    layout();
    EXPECT_NEAR(view->frame().y(), 30, 1e-6);
    // The view did move, from 20 to 30, so an empty list means the change was applied directly and
    // not that nothing happened.
    EXPECT_TRUE(animation.animated.empty());
}

}  // namespace
