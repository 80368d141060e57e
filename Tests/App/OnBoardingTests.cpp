#include <gtest/gtest.h>

#include "App/AppScreenStage.h"
#include "App/Views/OnBoarding/OnBoarding1CollectionViewCell.h"
#include "App/Views/OnBoarding/OnBoardingViewController.h"
#include "App/Views/TabBarViewController.h"
#include "Platform/UI/Core/AccessibilityTree.h"
#include "Support/AccessibilityOutline.h"

namespace {

// Builds a page file of `count` pages titled from 1, in which only the second has isCell2 set; so
// pages(2) covers both layouts.
std::string pages(int count)
{
    std::string json = "[";
    for (int index = 0; index < count; ++index) {
        json += std::string(index ? "," : "") + R"({"title":"Title )" + std::to_string(index + 1) +
                R"(","thumb":"none","stroke_text":"Headline )" + std::to_string(index + 1) + R"(","isCell2":)" +
                (index == 1 ? "true" : "false") + "}";
    }
    return json + "]";
}

// The onboarding pushed over a first screen, as the root screen does.
struct OnboardingStage : AppScreenStage {
    // No value means the shipped resources. An empty text gives a folder without a page file, and
    // other text becomes that file.
    explicit OnboardingStage(std::optional<std::string> file) : AppScreenStage(file.has_value())
    {
        // Has to come before the push, which puts the onboarding on the screen with its pages.
        if (file && !file->empty()) resources->write("data_onboarding.json", *file);
        show(std::make_shared<platform::ViewController>());
        navigation->push(onboarding, platform::Animated::Yes);
        fixture().advance(platform::NavigationController::kTransitionDuration);
    }

    void pressContinue()
    {
        fixture().tap(*onboarding->continueButton());
        fixture().advance(500);
    }
    [[nodiscard]] bool endedAtHome() const
    {
        const auto& stack = navigation->viewControllers();
        // The size is checked first, which guards front() and demands that nothing lies beneath
        // the home.
        return stack.size() == 1 && dynamic_cast<TabBarViewController*>(stack.front().get()) != nullptr;
    }

    std::shared_ptr<OnBoardingViewController> onboarding = std::make_shared<OnBoardingViewController>();
};

}  // namespace

TEST(OnBoardingTests, ThreePressesStepThroughTheShippedPagesAndLeaveOnlyTheHome)
{
    OnboardingStage stage(std::nullopt);  // the shipped resources
    ASSERT_EQ(stage.onboarding->onboardings.size(), 3u);
    const double width = platform::Screen::main().bounds().width();
    auto& pages = *stage.onboarding->obColectionView;
    EXPECT_EQ(stage.onboarding->continueButton()->currentTitle(), "Continue");

    // obNumber counts from 1 and currentIndex from 0: after the second press they are 3 and 2, and
    // the pages are scrolled by two widths.
    for (int press = 1; press <= 2; ++press) {
        stage.pressContinue();
        EXPECT_EQ(stage.onboarding->obNumber, press + 1);
        EXPECT_EQ(stage.onboarding->currentIndex, press);
        EXPECT_DOUBLE_EQ(pages.contentOffset().x, press * width);
        auto cell = std::dynamic_pointer_cast<OnBoarding1CollectionViewCell>(pages.cellForItem({0, press}));
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->usesSecondLayout(), stage.onboarding->onboardings[static_cast<std::size_t>(press)].isCell2);
        // The flag must hold until the last press; otherwise leaving halfway would skip the
        // onboarding at the next launch.
        EXPECT_TRUE(UserDefaultService::shared().isFirstLaunch().value());
        EXPECT_FALSE(stage.endedAtHome());
    }

    std::weak_ptr<OnBoardingViewController> gone = stage.onboarding;
    // Gives up the test's own reference, so that only the application's side keeps the screen
    // alive. If it is still there after the transition, something in the application holds on to
    // it.
    stage.onboarding.reset();
    stage.fixture().tap(*gone.lock()->continueButton());
    // The extra 10 ms take the clock past the end of the transition, when the old screen can be
    // released.
    stage.fixture().advance(platform::NavigationController::kTransitionDuration + 10);

    EXPECT_TRUE(stage.endedAtHome());
    EXPECT_FALSE(UserDefaultService::shared().isFirstLaunch().value());
    EXPECT_TRUE(stage.navigation->viewControllers().front()->isAppeared());
    EXPECT_TRUE(gone.expired()) << "nothing leads back to the onboarding";
}

TEST(OnBoardingTests, ThePageLayoutsFollowIsCell2)
{
    OnboardingStage stage(pages(2));
    auto& pages = *stage.onboarding->obColectionView;
    auto first = std::dynamic_pointer_cast<OnBoarding1CollectionViewCell>(pages.cellForItem({0, 0}));
    ASSERT_NE(first, nullptr);
    EXPECT_FALSE(first->usesSecondLayout());
    EXPECT_DOUBLE_EQ(first->backgroundImage->frame().x(), 0);
    EXPECT_EQ(first->titleLabel->text(), "Title 1");
    EXPECT_EQ(first->strokeTextLabel->text(), "Headline 1");
    EXPECT_TRUE(first->backgroundImage->image().isEmpty()) << "a thumb naming no image shows none";

    stage.pressContinue();
    auto second = std::dynamic_pointer_cast<OnBoarding1CollectionViewCell>(pages.cellForItem({0, 1}));
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(second->usesSecondLayout());
    // The second layout insets the picture by a scaled 20, where the first starts at the left
    // edge.
    EXPECT_DOUBLE_EQ(second->backgroundImage->frame().x(), platform::scaled(20));
    EXPECT_DOUBLE_EQ(second->backgroundImage->frame().height(), platform::scaled(414));
}

TEST(OnBoardingTests, WithFewerThanThreePagesTheLastLoadedPageEndsIt)
{
    struct Case {
        const char* name;
        std::string file;  // empty: no file at all
        int pressesToEnd;
    };
    const Case cases[] = {
        {"no file", "", 1},
        {"malformed JSON", "[{\"title\":", 1},
        {"a page without isCell2", R"([{"title":"t","thumb":"x","stroke_text":"s"}])", 1},
        {"one page", pages(1), 1},
        {"two pages", pages(2), 2},
        {"four pages", pages(4), 3},
    };
    // Page data that cannot be used still leaves one press to the home, and a fourth page is not
    // reached, since the third press ends the onboarding.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The text becomes an optional that has a value even when it is empty, so none of these
        // cases falls back to the shipped pages.
        OnboardingStage stage(c.file);
        // Runs one time fewer than pressesToEnd, so not at all when a single press is enough.
        for (int press = 1; press < c.pressesToEnd; ++press) {
            stage.pressContinue();
            EXPECT_FALSE(stage.endedAtHome()) << "press " << press;
        }
        stage.pressContinue();
        EXPECT_TRUE(stage.endedAtHome());
        EXPECT_FALSE(UserDefaultService::shared().isFirstLaunch().value());
        // One more second shows that no late task pushes another screen over the home.
        stage.fixture().advance(1000);
        EXPECT_EQ(stage.navigation->viewControllers().size(), 1u);
    }
}

TEST(OnBoardingTests, ReturnAndSpaceContinueAsThePressesDo)
{
    OnboardingStage stage(std::nullopt);
    ASSERT_TRUE(stage.fixture().key(platform::Key::Return));
    stage.fixture().advance(500);
    EXPECT_EQ(stage.onboarding->currentIndex, 1);
    ASSERT_TRUE(stage.fixture().key(platform::Key::Space));
    stage.fixture().advance(500);
    EXPECT_EQ(stage.onboarding->currentIndex, 2);
    // As in the press test, the screen is left to the navigation before the key that removes it.
    stage.onboarding.reset();
    ASSERT_TRUE(stage.fixture().key(platform::Key::Return));
    stage.fixture().advance(platform::NavigationController::kTransitionDuration + 10);
    EXPECT_TRUE(stage.endedAtHome());
}

TEST(OnBoardingTests, AScreenReaderReadsTheModesThePicturesName)
{
    OnboardingStage stage(std::nullopt);  // the shipped resources
    const auto outline = [&] {
        stage.fixture().layout();
        return testing_support::outline(platform::AccessibilityTree::build(stage.fixture().window(), "Zarvish"));
    };
    EXPECT_EQ(outline().size(), 4u) << "the first picture is decoration: " << testing::PrintToString(outline());
    stage.pressContinue();
    const auto modes = outline();
    ASSERT_GE(modes.size(), 2u);
    EXPECT_EQ(modes[1], R"(  image "Zarvish: statements. Tessarin: questions." [enabled sensitive showing visible])");
}
