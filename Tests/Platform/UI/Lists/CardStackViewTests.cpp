#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/Foundation/Console.h"
#include "Platform/UI/Core/QtRasterizedLayer.h"
#include "Platform/UI/Gestures/SwipeGestureRecognizer.h"
#include "Platform/UI/Graphics/QtGraphicsContext.h"
#include "Platform/UI/Lists/CardStackView.h"
#include "Support/ScreenFixture.h"

using namespace platform;
using testing_support::ScreenFixture;

namespace {

std::string name(SwipeSide side)
{
    switch (side) {
        case SwipeSide::Left:
            return "Left";
        case SwipeSide::Right:
            return "Right";
        case SwipeSide::None:
            break;
    }
    return "None";
}

// Reuse leaves the old text in place, so the source has to set `text` whenever it hands out a
// cell.
class TextCell : public CardStackCell {
public:
    [[nodiscard]] std::string typeName() const override { return "TextCell"; }
    void prepareForReuse() override { ++reuses; }
    std::string text;
    int reuses = 0;
};

// Card texts, a log of every request of the stack (`log`), and a card dropped
// as soon as it is reported to be swiped away (as a host screen would do).
class RecordingCardSource : public CardStackViewDataSource, public CardStackViewDelegate {
public:
    std::vector<std::string> cards;
    std::vector<std::string> log;

    int numberOfCards(CardStackView&) override
    {
        log.push_back("count " + std::to_string(cards.size()));
        return static_cast<int>(cards.size());
    }
    std::shared_ptr<CardStackCell> cellForCardAt(CardStackView& stack, int index) override
    {
        log.push_back("cell " + std::to_string(index));
        // The cast is unchecked and holds because the fixture registers TextCell under this name.
        // An unregistered name gives a plain CardStackCell, and writing `text` to that would be
        // undefined behaviour.
        auto cell = std::static_pointer_cast<TextCell>(stack.dequeueReusableCell("TextCell", index));
        cell->text = cards.at(static_cast<std::size_t>(index));
        return cell;
    }
    Size sizeForCard(CardStackView&) override { return {300, 400}; }
    void willSwipeCardAway(CardStackView&, int index, SwipeSide side) override
    {
        log.push_back("will " + std::to_string(index) + " " + name(side));
        // The card leaves the source before its flight ends, so the count asked for afterwards is
        // already lower: with six cards, "will 5" is followed by "count 5".
        cards.erase(cards.begin() + index);
    }
    void didSwipeCardAway(CardStackView&, int index) override { log.push_back("did " + std::to_string(index)); }

    std::vector<std::string> take() { return std::exchange(log, {}); }
};

// A stack of 393 × 600 points at (0, 100) in the fixture's window, with three waiting
// cards stacking below, 50 points and 0.02 per card.
class CardStackViewTest : public ::testing::Test {
protected:
    ScreenFixture screen;
    std::shared_ptr<RecordingCardSource> source = std::make_shared<RecordingCardSource>();
    std::shared_ptr<CardStackView> stack = std::make_shared<CardStackView>();
    int cellsMade = 0;

    CardStackViewTest()
    {
        stack->setFrame({0, 100, 393, 600});
        // Runs when the stack needs a new cell, so an unchanged `cellsMade` after a reload means
        // that cells were reused.
        stack->registerCell("TextCell", [this] {
            ++cellsMade;
            return std::make_shared<TextCell>();
        });
        stack->setDataSource(source);
        stack->setDelegate(source);
        stack->setScrollEnabled(false);
        stack->setVisibleCardCount(3);
        stack->setStackingBelow(true);
        stack->setStackOffset(50);
        stack->setScaleStep(0.02);
        screen.window().addSubview(stack);
    }

    // Each text holds the card's starting index, which still identifies the card after deletions
    // shift the indices. The layout pass gives the cards the frames that topCenter() depends on,
    // and the final take() drops the setup's requests from the log.
    void fill(int count)
    {
        source->cards.clear();
        for (int index = 0; index < count; ++index) source->cards.push_back("card " + std::to_string(index));
        stack->reloadData();
        screen.layout();
        source->take();
    }

    // Needs a card on the stack: topCardView() is null when it is empty, and the pointer is used
    // unchecked.
    [[nodiscard]] Point topCenter() const
    {
        const View* top = stack->topCardView();
        return top->convertToWindow(top->bounds().center());
    }

    // A touch from the top card's centre moving by `delta` in `steps` equal moves spread
    // over `duration`.
    void drag(Point delta, Milliseconds duration, int steps = 10)
    {
        // Read once, before the touch begins, since the card follows the finger and a later
        // reading would count that movement twice.
        const Point from = topCenter();
        screen.sendTouch(TouchPhase::Began, from);
        for (int step = 1; step <= steps; ++step) {
            screen.queue().advance(duration / steps);
            // The cast avoids integer division, which would give 0 until the last step. A delta of
            // 60 in 10 steps moves the touch 6 points at a time.
            screen.sendTouch(TouchPhase::Moved, from + delta * (static_cast<double>(step) / steps));
        }
        screen.sendTouch(TouchPhase::Ended, from + delta);
        screen.runDueTasks();
    }

    void settle() { screen.advance(1000); }

    [[nodiscard]] std::vector<int> shownIndices() const
    {
        std::vector<int> indices;
        for (const CardStackCell* cell : stack->visibleCells()) indices.push_back(cell->index().value_or(-1));
        return indices;
    }
};

TEST_F(CardStackViewTest, ReloadShowsTheTopCardAndThreeWaitingCardsBehindIt)
{
    source->cards = {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"};
    stack->reloadData();
    // Taken before the layout pass, which shows that reloadData() itself asks for the cells. One
    // top card and three waiting ones make four requests, from the top down.
    EXPECT_EQ(source->take(), (std::vector<std::string>{"count 10", "cell 9", "cell 8", "cell 7", "cell 6"}));
    screen.layout();

    EXPECT_EQ(shownIndices(), (std::vector<int>{9, 8, 7, 6}));
    ASSERT_EQ(stack->subviews().size(), 4u);
    EXPECT_EQ(stack->subviews().back().get(), stack->topCardView()) << "the top card is drawn in front";
    EXPECT_EQ(stack->cellForCard(9), stack->topCardView());
    EXPECT_EQ(static_cast<TextCell*>(stack->cellForCard(6))->text, "g");
    for (const int index : {5, 0, 10, -1}) EXPECT_EQ(stack->cellForCard(index), nullptr) << index;

    // Each waiting card is 2 % smaller than the one before and sticks out below the top
    // card, the farthest one by the whole 50 points.
    const CardStackCell* top = stack->cellForCard(9);
    EXPECT_TRUE(top->isTopCard());
    EXPECT_EQ(top->frame().size, (Size{300, 400}));
    double lastBottom = top->frame().maxY();
    for (const int index : {8, 7, 6}) {
        const Rect frame = stack->cellForCard(index)->frame();
        // At depth 1 the card is 294 wide and its bottom edge 16.67 lower; at depth 3 it is 282
        // wide and 50 lower.
        const int depth = 9 - index;
        EXPECT_NEAR(frame.width(), 300 * (1 - 0.02 * depth), 1e-9) << index;
        EXPECT_NEAR(frame.maxY() - top->frame().maxY(), 50.0 * depth / 3, 1e-9) << index;
        EXPECT_GT(frame.maxY(), lastBottom);
        EXPECT_FALSE(stack->cellForCard(index)->isTopCard());
        lastBottom = frame.maxY();
    }
    EXPECT_EQ(top->index(), 9);

    // Reloading asks again for everything and reuses the cells it had.
    source->cards.pop_back();
    stack->reloadData();
    EXPECT_EQ(source->take(), (std::vector<std::string>{"count 9", "cell 8", "cell 7", "cell 6", "cell 5"}));
    EXPECT_EQ(cellsMade, 4);
    EXPECT_EQ(stack->subviews().size(), 4u);
    EXPECT_EQ(static_cast<TextCell*>(stack->cellForCard(8))->text, "i");
}

TEST_F(CardStackViewTest, ACardTallerThanTheStackKeepsItsTopEdgeInside)
{
    fill(5);
    // The 400-point card and the 50 points below it are centred as one block of 450 in 600. That
    // leaves 75 above, so the card spans 75 to 475 with its middle at 275.
    EXPECT_NEAR(stack->cellForCard(4)->frame().midY(), 300 - 25, 1e-9) << "a card that fits is centred with its stack";

    stack->setFrame({0, 100, 393, 300});
    screen.layout();
    const Rect top = stack->cellForCard(4)->frame();
    // Centring the 450-point block in 300 would put the top edge at -75, so it is held at 0 and
    // the card runs over the bottom instead.
    EXPECT_NEAR(top.minY(), 0, 1e-9) << "its beginning stays readable";
    EXPECT_GT(top.maxY(), stack->bounds().maxY());

    // Stacking above, the waiting cards keep their edges inside too, the farthest at the top.
    stack->setStackingBelow(false);
    screen.layout();
    EXPECT_NEAR(stack->cellForCard(4)->frame().minY(), 50, 1e-9);
    EXPECT_NEAR(stack->cellForCard(1)->frame().minY(), 0, 1e-9);
    EXPECT_LT(stack->cellForCard(2)->frame().minY(), stack->cellForCard(3)->frame().minY());
}

TEST_F(CardStackViewTest, SideSwipesReportWillWithTheSideThenDidAndAskTheCountAgain)
{
    for (const auto& [direction, side] :
         {std::pair{SwipeDirection::Left, SwipeSide::Left}, std::pair{SwipeDirection::Right, SwipeSide::Right}}) {
        fill(6);
        auto* thrown = static_cast<TextCell*>(stack->topCardView());
        // The second pass refills a stack whose cells have been in use, so the counter restarts
        // for the one reuse checked below.
        thrown->reuses = 0;
        screen.swipe(topCenter(), direction);
        // The card behind comes on top at once (the card that moves into view is asked
        // for); the count and `did` wait for the end of the flight.
        EXPECT_EQ(source->log, (std::vector<std::string>{"will 5 " + name(side), "cell 1"}))
            << "before the card has flown off";
        EXPECT_EQ(stack->topCardIndex(), 4);
        settle();

        EXPECT_EQ(source->take(), (std::vector<std::string>{"will 5 " + name(side), "cell 1", "count 5", "did 5"}));
        EXPECT_EQ(shownIndices(), (std::vector<int>{4, 3, 2, 1}));
        EXPECT_EQ(stack->subviews().size(), 4u);
        EXPECT_TRUE(stack->topCardView()->transform().isIdentity());
        EXPECT_EQ(stack->cellForCard(5), nullptr);
        EXPECT_EQ(thrown->superview(), nullptr);
        // The thrown cell went back to the pool and comes out again for the next card shown.
        screen.swipe(topCenter(), direction);
        // Throwing card 4 brings card 0 into view, and that card needs a cell from the pool.
        settle();
        EXPECT_EQ(stack->cellForCard(0), thrown);
        EXPECT_EQ(thrown->reuses, 1);
        source->take();
    }
}

TEST_F(CardStackViewTest, ADragThrowsPastAThirdOfTheWidthOrWhenFlickedAndSpringsBackOtherwise)
{
    struct Case {
        const char* name;
        Point delta;
        Milliseconds duration;
        std::vector<std::string> reports;
    };
    // The cases separate distance from speed. 60 points in 600 ms and 150 in 1500 ms both move
    // sideways at 100 points a second, so the longer one is thrown for its distance. 60 points in
    // 50 ms is 1200 a second and is thrown for its speed. The drag down covers 200 points but just
    // 10 of them sideways.
    const std::vector<Case> cases{
        {"short slow drag", {60, 0}, 600, {}},
        {"short fast flick", {60, 0}, 50, {"will 5 Right", "cell 1", "count 5", "did 5"}},
        {"long slow drag", {-150, 20}, 1500, {"will 5 Left", "cell 1", "count 5", "did 5"}},
        {"slow drag down", {10, 200}, 600, {}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        fill(6);
        CardStackCell* top = stack->topCardView();
        screen.sendTouch(TouchPhase::Began, topCenter());
        screen.queue().advance(100);
        screen.sendTouch(TouchPhase::Moved, topCenter() + Point{50, 0});
        // The card follows the finger, tilted clockwise for a drag to the right.
        EXPECT_NEAR(top->transform().tx, 50, 1e-9);
        EXPECT_GT(top->transform().b, 0);
        screen.sendTouch(TouchPhase::Cancelled, topCenter());
        settle();
        EXPECT_TRUE(top->transform().isIdentity()) << "a cancelled drag springs back";

        drag(test.delta, test.duration);
        settle();
        // The log was last taken in fill(), so a request made during the cancelled drag would show
        // up here too.
        EXPECT_EQ(source->take(), test.reports);
        if (test.reports.empty()) {
            EXPECT_EQ(stack->topCardView(), top);
            EXPECT_TRUE(top->transform().isIdentity());
        }
    }
}

// A card is drawn from one image of it while it moves (dragged, springing back, thrown,
// coming on top) and directly at rest, when the card on top and the one under it keep
// their images ready, made after a frame; the cards further down have none, and a card
// gone releases its image.
TEST_F(CardStackViewTest, MovingCardsAreDrawnFromImagesKeptReadyAtRest)
{
    fill(6);
    settle();
    const auto cells = stack->visibleCells();
    ASSERT_GE(cells.size(), 3U);
    CardStackCell* top = cells[0];
    CardStackCell* next = cells[1];
    const std::size_t before = QtRasterizedLayer::bytesHeld();
    // A frame, and the images kept ready that the main queue makes after it.
    auto frame = [&] {
        (void)QtGraphicsContext::renderToImage(screen.window(), 2);
        screen.queue().advance(0);
    };
    const auto drawnDirectlyAndReady = [](const CardStackCell* cell) {
        return !cell->shouldRasterize() && cell->keepsRasterizedImageReady();
    };
    EXPECT_TRUE(drawnDirectlyAndReady(top));
    EXPECT_TRUE(drawnDirectlyAndReady(next));
    EXPECT_FALSE(cells[2]->shouldRasterize() || cells[2]->keepsRasterizedImageReady());
    (void)QtGraphicsContext::renderToImage(screen.window(), 2);
    ASSERT_NE(next->rasterizedLayer(), nullptr);
    EXPECT_TRUE(next->rasterizedLayer()->image().isNull()) << "not made during the frame";
    screen.queue().advance(0);
    EXPECT_FALSE(top->rasterizedLayer()->image().isNull()) << "made after it";
    EXPECT_FALSE(next->rasterizedLayer()->image().isNull());
    const std::size_t atRest = QtRasterizedLayer::bytesHeld();
    EXPECT_GT(atRest, before);

    // Dragged and sprung back, taken again on the way: the same image all along.
    const QtRasterizedLayer* topImage = top->rasterizedLayer();
    const Point from = topCenter();
    screen.sendTouch(TouchPhase::Began, from);
    screen.queue().advance(400);
    screen.sendTouch(TouchPhase::Moved, from + Point{40, 0});
    EXPECT_TRUE(top->shouldRasterize());
    screen.queue().advance(400);
    screen.sendTouch(TouchPhase::Ended, from + Point{40, 0});
    screen.queue().advance(100);
    EXPECT_TRUE(top->shouldRasterize()) << "springing back";
    screen.sendTouch(TouchPhase::Began, from);
    screen.queue().advance(400);
    screen.sendTouch(TouchPhase::Moved, from + Point{30, 0});
    settle();
    EXPECT_TRUE(top->shouldRasterize()) << "dragged again";
    screen.sendTouch(TouchPhase::Ended, from + Point{30, 0});
    settle();
    EXPECT_TRUE(drawnDirectlyAndReady(top));
    EXPECT_EQ(top->rasterizedLayer(), topImage);
    frame();
    EXPECT_EQ(QtRasterizedLayer::bytesHeld(), atRest);

    // Thrown: the card coming on top moves as the image kept for it; the one coming under
    // it keeps one ready only once nothing moves, and the flown card's goes with it.
    stack->swipeTopCard(SwipeSide::Left);
    CardStackCell* third = stack->visibleCells()[1];
    EXPECT_TRUE(top->shouldRasterize());
    EXPECT_EQ(stack->topCardView(), next);
    EXPECT_TRUE(next->shouldRasterize());
    EXPECT_FALSE(third->keepsRasterizedImageReady());
    screen.advance(100);
    frame();
    EXPECT_EQ(QtRasterizedLayer::bytesHeld(), atRest) << "the flying card's and the top card's";
    settle();
    EXPECT_EQ(top->rasterizedLayer(), nullptr);
    EXPECT_TRUE(drawnDirectlyAndReady(next));
    EXPECT_TRUE(drawnDirectlyAndReady(third));
    frame();
    EXPECT_EQ(QtRasterizedLayer::bytesHeld(), atRest);
}

TEST_F(CardStackViewTest, AnUpSwipeOnTheTopCellWinsOverTheDrag)
{
    fill(6);
    int upSwipes = 0;
    auto up = std::make_shared<SwipeGestureRecognizer>(SwipeDirection::Up);
    up->onAction = [&](GestureRecognizer&) { ++upSwipes; };
    stack->topCardView()->addGestureRecognizer(up);

    screen.swipe(topCenter(), SwipeDirection::Up);
    EXPECT_EQ(upSwipes, 1);
    EXPECT_TRUE(stack->topCardView()->transform().isIdentity());

    // Too slow for a swipe, and still not the stack's.
    drag({0, -200}, 3000, 20);
    // 200 points in 3000 ms is about 67 a second: the up swipe does not fire again, and the stack
    // does not take the drag over either.
    EXPECT_EQ(upSwipes, 1);
    EXPECT_TRUE(stack->topCardView()->transform().isIdentity());
    settle();
    EXPECT_TRUE(source->take().empty());

    // The side swipes still reach the stack past the up-swipe recogniser.
    screen.swipe(topCenter(), SwipeDirection::Left);
    settle();
    EXPECT_EQ(source->take(), (std::vector<std::string>{"will 5 Left", "cell 1", "count 5", "did 5"}));
    EXPECT_EQ(upSwipes, 1);
}

TEST_F(CardStackViewTest, SwipeTopCardThrowsTheTopCardLikeASwipe)
{
    fill(6);
    stack->swipeTopCard(SwipeSide::Left);
    // While the first card flies, the next one is on top and can be thrown too.
    stack->swipeTopCard(SwipeSide::Left);
    EXPECT_EQ(source->log, (std::vector<std::string>{"will 5 Left", "cell 1", "will 4 Left", "cell 0"}));
    EXPECT_EQ(stack->topCardIndex(), 3);
    // Both fly, the one thrown last in front.
    ASSERT_EQ(stack->subviews().size(), 6u);
    // Four shown cards and two flying ones make six subviews. The flying ones lie in front of the
    // new top card, so they must not catch touches meant for it.
    EXPECT_FALSE(stack->subviews()[5]->isUserInteractionEnabled());
    EXPECT_FALSE(stack->subviews()[4]->isUserInteractionEnabled());
    settle();
    // Both counts are 4 because both cards left the source when thrown, before either flight
    // ended. Each "did" still carries the index its card had at the throw.
    EXPECT_EQ(source->take(), (std::vector<std::string>{"will 5 Left", "cell 1", "will 4 Left", "cell 0", "count 4",
                                                        "did 5", "count 4", "did 4"}));

    stack->swipeTopCard(SwipeSide::None);
    settle();
    EXPECT_TRUE(source->take().empty());

    stack->swipeTopCard(SwipeSide::Right);
    settle();
    // Cards 3 to 0 were already in view, so no card comes in behind and no cell is asked for.
    EXPECT_EQ(source->take(), (std::vector<std::string>{"will 3 Right", "count 3", "did 3"}));
    EXPECT_EQ(shownIndices(), (std::vector<int>{2, 1, 0}));
    EXPECT_EQ(stack->subviews().size(), 3u);
}

TEST_F(CardStackViewTest, ScrollToCardPutsThatCardOnTop)
{
    fill(10);
    stack->scrollToCard(5, Animated::No);
    // None of the cards 9 to 6 shown before is among the new four, so four cells are requested.
    // The count is not asked again.
    EXPECT_EQ(source->take(), (std::vector<std::string>{"cell 5", "cell 4", "cell 3", "cell 2"}));
    EXPECT_EQ(stack->topCardIndex(), 5);
    EXPECT_EQ(shownIndices(), (std::vector<int>{5, 4, 3, 2}));
    EXPECT_EQ(stack->cellForCard(9), nullptr);
    EXPECT_EQ(stack->subviews().size(), 4u);

    stack->scrollToCard(10, Animated::Yes);
    stack->scrollToCard(-1, Animated::Yes);
    EXPECT_EQ(stack->topCardIndex(), 5);

    stack->swipeTopCard(SwipeSide::Right);
    settle();
    // Cards 6 to 9 are still in the source, so removing card 5 leaves nine, and the stack goes on
    // down to card 4.
    EXPECT_EQ(source->take(), (std::vector<std::string>{"will 5 Right", "cell 1", "count 9", "did 5"}));
    EXPECT_EQ(stack->topCardIndex(), 4);
}

TEST_F(CardStackViewTest, DeleteCardsAnimatesThemOutThenAsksForTheCountAgain)
{
    fill(10);
    CardStackCell* leaving = stack->cellForCard(9);
    // The source drops the card first and the stack is then given the old index, so the count it
    // asks for later agrees with the deletion.
    source->cards.erase(source->cards.begin() + 9);
    stack->deleteCards({9});
    EXPECT_EQ(stack->cellForCard(9), nullptr);
    EXPECT_EQ(stack->topCardIndex(), 8);
    EXPECT_TRUE(source->log.empty()) << "the count is asked once the cell has gone";
    settle();
    EXPECT_EQ(source->take(), (std::vector<std::string>{"count 9", "cell 5"}));
    EXPECT_EQ(shownIndices(), (std::vector<int>{8, 7, 6, 5}));
    EXPECT_EQ(stack->subviews().size(), 4u);
    EXPECT_EQ(stack->cellForCard(5), leaving) << "reused";
    EXPECT_DOUBLE_EQ(leaving->alpha(), 1);

    // Cards under the top one: those above them move down an index.
    source->cards.erase(source->cards.begin() + 6);
    // Index 6 was erased first, since erasing 5 first would have moved another card to index 6.
    source->cards.erase(source->cards.begin() + 5);
    stack->deleteCards({6, 5});
    settle();
    // Nine cards less two leaves seven. Cards 8 and 7 become 6 and 5 and keep their cells, so
    // cells are requested for 4 and 3 alone.
    EXPECT_EQ(source->take(), (std::vector<std::string>{"count 7", "cell 4", "cell 3"}));
    EXPECT_EQ(shownIndices(), (std::vector<int>{6, 5, 4, 3}));
    EXPECT_EQ(static_cast<TextCell*>(stack->cellForCard(5))->text, "card 7");
}

TEST_F(CardStackViewTest, OneCardAndEmptyStacks)
{
    fill(1);
    EXPECT_EQ(shownIndices(), (std::vector<int>{0}));
    screen.swipe(topCenter(), SwipeDirection::Right);
    settle();
    EXPECT_EQ(source->take(), (std::vector<std::string>{"will 0 Right", "count 0", "did 0"}));
    EXPECT_EQ(stack->topCardView(), nullptr);
    EXPECT_EQ(stack->topCardIndex(), std::nullopt);
    EXPECT_TRUE(stack->subviews().empty());

    stack->swipeTopCard(SwipeSide::Left);
    // The middle of the stack's frame, written as numbers because topCenter() needs a top card.
    screen.swipe(Point{196, 400}, SwipeDirection::Left);
    stack->scrollToCard(0, Animated::No);
    settle();
    EXPECT_TRUE(source->take().empty());

    stack->reloadData();
    EXPECT_EQ(source->take(), (std::vector<std::string>{"count 0"}));
    // An empty deletion still asks for the count, and does so at once, with nothing to animate out
    // first.
    stack->deleteCards({});
    EXPECT_EQ(source->take(), (std::vector<std::string>{"count 0"}));
}

TEST(CardStackViewCells, AnUnregisteredIdentifierGivesAPlainCellAndAConsoleLine)
{
    // Has to exist before the dequeue, since that call writes the console line checked at the end.
    ConsoleCapture console;
    CardStackView stack;
    const auto cell = stack.dequeueReusableCell("Missing", 3);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->typeName(), "CardStackCell");
    EXPECT_EQ(cell->index(), 3);
    EXPECT_EQ(console.take(), (std::vector<std::string>{"CardStackView: no cell registered as \"Missing\""}));
}

}  // namespace
