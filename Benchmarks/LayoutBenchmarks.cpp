/*
 * Times constraint layout on one synthetic grid screen in three situations: its first pass, a pass
 * after one constant changed, and a pass requested with nothing changed. GridScreen builds the
 * view tree and activates its constraints in its constructor, and the benchmarks then drive it
 * through window->layoutIfNeeded(). The two that reuse one screen run a pass before their timed
 * loop, so the first solve stays out of their figures. Nothing is drawn, and each benchmark
 * reports the view count as a counter.
 */
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "Platform/UI/Core/Screen.h"
#include "Platform/UI/Core/View.h"
#include "Platform/UI/Core/Window.h"
#include "Platform/UI/Layout/Constraint.h"

namespace {

using platform::Constraint;
using platform::Screen;
using platform::Size;
using platform::View;
using platform::Window;

// A label or image stand-in with a natural size.
class IntrinsicView : public View {
public:
    explicit IntrinsicView(Size size) : size_(size) {}
    // The thumbnail and icons have no width or height constraints below, so their extent has to
    // come from this size.
    [[nodiscard]] Size intrinsicContentSize() const override { return size_; }

private:
    Size size_;
};

// A pack-selection-like screen: a header of two labels, then a content view holding a
// two-column grid of tiles, each with a thumbnail, an icon, a name label, a count label
// and an info icon inside a container; everything placed by constraints. Seven views per
// tile, so `rows` rows make 14 × rows + 4 views.
struct GridScreen {
    explicit GridScreen(int rows)
    {
        const double s = Screen::main().scaled(1);
        window->setFrame(Screen::main().bounds());
        window->addSubview(root);
        root->setFrame(Screen::main().bounds());
        auto title = add<IntrinsicView>(*root, Size{120, 24});
        auto subtitle = add<IntrinsicView>(*root, Size{200, 43});
        auto content = add<View>(*root);
        // Kept as a member as well as in the list, so that BM_RelayoutAfterOneConstantChange can
        // reach this constraint's constant later.
        contentTop = content->topAnchor().equalTo(subtitle->bottomAnchor(), 10 * s);
        std::vector<Constraint> constraints{
            title->topAnchor().equalTo(root->layoutMarginsGuide().topAnchor(), 16 * s),
            title->leadingAnchor().equalTo(root->leadingAnchor(), 20 * s),
            subtitle->topAnchor().equalTo(title->bottomAnchor(), 5 * s),
            subtitle->leadingAnchor().equalTo(title->leadingAnchor()),
            contentTop,
            content->leadingAnchor().equalTo(root->leadingAnchor()),
            content->trailingAnchor().equalTo(root->trailingAnchor()),
            content->bottomAnchor().equalTo(root->bottomAnchor()),
        };
        // The latest tile in each column. Both entries are null during the first row, which makes
        // those tiles hang from the content view's top instead of from another tile.
        std::shared_ptr<View> above[2];
        for (int row = 0; row < rows; ++row) {
            for (int column = 0; column < 2; ++column) {
                auto tile = add<View>(*content);
                auto container = add<View>(*tile);
                auto thumb = add<IntrinsicView>(*container, Size{50, 50});
                auto icon = add<IntrinsicView>(*container, Size{24, 24});
                // The natural width cycles through 90, 97, 104 and 111 from row to row, although
                // the name is also pinned at both sides.
                auto name = add<IntrinsicView>(*container, Size{90 + 7.0 * (row % 4), 22});
                auto count = add<IntrinsicView>(*container, Size{70, 18});
                auto info = add<IntrinsicView>(*container, Size{18, 18});
                // Twenty constraints per tile. The left column hangs from the leading edge and the
                // right one from the trailing edge: with s = 1 and a root 390 wide, a tile is 0.5
                // × 390 - 27 = 168 wide, which leaves a gap of 14. The lower labels chain upwards
                // from the container's bottom: it is 202 - 2 = 200 high, so the count spans 162 to
                // 180 and the name ends at 152.
                constraints.insert(constraints.end(),
                                   {above[column] ? tile->topAnchor().equalTo(above[column]->bottomAnchor(), 10 * s)
                                                  : tile->topAnchor().equalTo(content->topAnchor(), 30 * s),
                                    column == 0 ? tile->leadingAnchor().equalTo(content->leadingAnchor(), 20 * s)
                                                : tile->trailingAnchor().equalTo(content->trailingAnchor(), -20 * s),
                                    tile->widthAnchor().equalTo(root->widthAnchor(), 0.5, -27 * s),
                                    tile->heightAnchor().equalToConstant(202 * s),
                                    container->topAnchor().equalTo(tile->topAnchor(), s),
                                    container->leadingAnchor().equalTo(tile->leadingAnchor(), s),
                                    container->trailingAnchor().equalTo(tile->trailingAnchor(), -s),
                                    container->bottomAnchor().equalTo(tile->bottomAnchor(), -s),
                                    thumb->leadingAnchor().equalTo(container->leadingAnchor(), 16 * s),
                                    thumb->topAnchor().equalTo(container->topAnchor(), 16 * s),
                                    icon->trailingAnchor().equalTo(container->trailingAnchor(), -16 * s),
                                    icon->topAnchor().equalTo(container->topAnchor(), 20 * s),
                                    name->leadingAnchor().equalTo(container->leadingAnchor(), 16 * s),
                                    name->trailingAnchor().equalTo(container->trailingAnchor(), -16 * s),
                                    name->bottomAnchor().equalTo(count->topAnchor(), -10 * s),
                                    count->leadingAnchor().equalTo(container->leadingAnchor(), 16 * s),
                                    count->trailingAnchor().equalTo(info->leadingAnchor()),
                                    count->bottomAnchor().equalTo(container->bottomAnchor(), -20 * s),
                                    info->trailingAnchor().equalTo(container->trailingAnchor(), -16 * s),
                                    info->bottomAnchor().equalTo(container->bottomAnchor(), -20 * s)});
                above[column] = tile;
            }
        }
        // One batch, activated after every view has joined the tree, because the constraints tie
        // views to parents, siblings and the root. It holds 8 + 40 × rows entries, so 408 for 10
        // rows.
        Constraint::activate(constraints);
    }

    // Creates a view, attaches it and counts it. Views must be added through here for viewCount to
    // stay right; the concrete type is returned.
    template <typename T, typename... Arguments>
    std::shared_ptr<T> add(View& parent, Arguments&&... arguments)
    {
        auto view = std::make_shared<T>(std::forward<Arguments>(arguments)...);
        parent.addSubview(view);
        ++viewCount;
        return view;
    }

    // These initializers run before the constructor body, which already uses the window and root.
    std::shared_ptr<Window> window = std::make_shared<Window>();
    std::shared_ptr<View> root = std::make_shared<View>();
    Constraint contentTop;
    // Starts at 1 for the root, which is attached without add(). The window is not counted, so 10
    // rows end at 144.
    int viewCount = 1;
};

// Building the constraints and the first layout pass of a fresh screen.
void BM_FirstLayoutPass(benchmark::State& state)
{
    int views = 0;
    for (auto _ : state) {
        // Building the tree and activating its constraints happens with the timer paused; the
        // timed part is the layout pass and the frame read after it.
        state.PauseTiming();
        auto screen = std::make_unique<GridScreen>(static_cast<int>(state.range(0)));
        views = screen->viewCount;
        state.ResumeTiming();
        screen->window->layoutIfNeeded();
        benchmark::DoNotOptimize(screen->root->subviews().back()->frame());
        // Tearing down the whole tree is kept out of the measurement too, and every iteration
        // starts from a fresh screen.
        state.PauseTiming();
        screen.reset();
        state.ResumeTiming();
    }
    state.counters["views"] = views;
}
BENCHMARK(BM_FirstLayoutPass)->Arg(10)->Arg(25)->Unit(benchmark::kMillisecond);

// A configuration value moves the grid: one constant changes and the pass re-solves.
void BM_RelayoutAfterOneConstantChange(benchmark::State& state)
{
    GridScreen screen(static_cast<int>(state.range(0)));
    screen.window->layoutIfNeeded();
    const double low = Screen::main().scaled(10), high = Screen::main().scaled(60);
    for (auto _ : state) {
        // Alternates between the two values so that each iteration really changes the constant. If
        // the initial 10 * s does not equal `low` exactly, the first iteration sets `low` and the
        // alternation starts from there.
        screen.contentTop.setConstant(screen.contentTop.constant() == low ? high : low);
        screen.window->layoutIfNeeded();
        // The last subview of the root is the content view, whose top edge this constant moves.
        benchmark::DoNotOptimize(screen.root->subviews().back()->frame());
    }
    state.counters["views"] = screen.viewCount;
}
BENCHMARK(BM_RelayoutAfterOneConstantChange)->Arg(10)->Arg(25)->Unit(benchmark::kMicrosecond);

// A pass asked for when nothing changed: the cost of walking the tree.
void BM_LayoutPassWithoutChanges(benchmark::State& state)
{
    GridScreen screen(static_cast<int>(state.range(0)));
    screen.window->layoutIfNeeded();
    for (auto _ : state) {
        // Requests a pass explicitly, since no constraint or frame has changed that would call for
        // one.
        screen.root->setNeedsLayout();
        screen.window->layoutIfNeeded();
    }
    state.counters["views"] = screen.viewCount;
}
BENCHMARK(BM_LayoutPassWithoutChanges)->Arg(25)->Unit(benchmark::kMicrosecond);

}  // namespace
