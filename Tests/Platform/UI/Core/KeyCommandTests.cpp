/*
 * Sends keys and key-made taps through a ScreenFixture and checks who answers them. In the first
 * test, screens and containers append to one shared log as they are asked, so comparing the log
 * proves the order and the return value of `key` tells whether somebody took the key. The
 * fixture's clock has to be advanced past each screen change before keys arrive again. The second
 * test counts taps on one button while it is disabled, covered, hidden or in a window that ignores
 * interaction.
 */
#include <gtest/gtest.h>

#include "Platform/UI/Controls/Button.h"
#include "Platform/UI/Screens/NavigationController.h"
#include "Platform/UI/Screens/TabBarController.h"
#include "Support/ScreenFixture.h"

namespace {

using platform::Key;
using platform::KeyModifiers;
using Log = std::vector<std::string>;

// A screen whose key commands write "<name> <key>" and take the key when `takes`.
std::shared_ptr<platform::ViewController> screenAnswering(const std::string& name, Log& log, bool takes = true)
{
    // The log is held by reference and must outlive any key sent to the screen; name, key and
    // answer are copied because they go out of scope here.
    auto screen = std::make_shared<platform::ViewController>();
    for (const Key key : {Key::Left, Key::Escape}) {
        screen->addKeyCommand({key, KeyModifiers::None, [&log, name, key, takes] {
                                   log.push_back(name + " " + platform::keyName(key));
                                   return takes;
                               }});
    }
    return screen;
}

}  // namespace

TEST(KeyCommandTests, KeysGoToTheTopMostScreenThenUpThroughItsContainers)
{
    testing_support::ScreenFixture fixture;
    Log log;
    auto tabs = std::make_shared<platform::TabBarController>();
    // The tabs answer Escape but not Left, so a refused Left finds no taker while a refused Escape
    // ends here.
    tabs->addKeyCommand({Key::Escape, KeyModifiers::None, [&log] {
                             log.emplace_back("tabs Escape");
                             return true;
                         }});
    auto first = screenAnswering("first", log, false);
    // The second screen would take both keys, so its absence from the log shows that a tab which
    // is not selected is never asked.
    tabs->setViewControllers({first, screenAnswering("second", log)});
    auto navigation = std::make_shared<platform::NavigationController>(tabs);
    fixture.setRoot(navigation);
    fixture.advance(1000);

    EXPECT_EQ(navigation->keyScreen(), first.get());
    EXPECT_FALSE(fixture.key(Key::Left)) << "the screen did not take it and nobody else answers Left";
    EXPECT_TRUE(fixture.key(Key::Escape));
    EXPECT_EQ(log, (Log{"first Left", "first Escape", "tabs Escape"}));
    EXPECT_FALSE(fixture.key(Key::Left, KeyModifiers::Shift)) << "modifiers must match exactly";

    // A pushed screen covers the tabs: their keys are gone with their touches.
    log.clear();
    // This screen refuses its keys. The single log entry below comes from the second Escape, which
    // proves that the one sent during the transition did not reach it.
    navigation->push(screenAnswering("pushed", log, false), platform::Animated::Yes);
    EXPECT_FALSE(fixture.key(Key::Escape)) << "nothing during the transition";
    fixture.advance(1000);
    EXPECT_FALSE(fixture.key(Key::Escape));
    EXPECT_EQ(log, Log{"pushed Escape"});

    // A presented screen takes every key; the screen under it and its containers hear none.
    log.clear();
    navigation->present(screenAnswering("presented", log, false), platform::Animated::No);
    fixture.advance(1000);
    int windowKeys = 0;
    // Added only now, because a window that takes Escape would have turned the refused Escapes
    // above into taken ones.
    fixture.window().addKeyCommand({Key::Escape, KeyModifiers::None, [&windowKeys] {
                                        ++windowKeys;
                                        return true;
                                    }});
    EXPECT_TRUE(fixture.key(Key::Escape)) << "the window's own keys come last";
    EXPECT_EQ(log, Log{"presented Escape"});
    EXPECT_EQ(windowKeys, 1);
}

TEST(KeyCommandTests, AButtonTapsByKeyOnlyWhereATouchWouldReachIt)
{
    testing_support::ScreenFixture fixture;
    auto screen = std::make_shared<platform::ViewController>();
    fixture.setRoot(screen);
    auto button = std::make_shared<platform::Button>();
    button->setFrame({20, 100, 100, 44});
    screen->view()->addSubview(button);
    int taps = 0;
    button->onTouchUpInside = [&taps] { ++taps; };
    fixture.layout();

    EXPECT_TRUE(button->performTap());
    button->setEnabled(false);
    EXPECT_FALSE(button->performTap()) << "disabled";
    // Each obstacle is undone before the next is tried, so a refused tap has just one cause.
    button->setEnabled(true);

    // Half covered, its centre still takes touches; fully covered, it does not.
    auto cover = std::make_shared<platform::View>();
    // The button spans x 20 to 120 and has its centre at (70, 122). This cover ends at x 60 and
    // misses the centre; the later frame, 0 to 200 by 90 to 150, contains it.
    cover->setFrame({0, 100, 60, 44});
    screen->view()->addSubview(cover);
    EXPECT_TRUE(button->performTap());
    cover->setFrame({0, 90, 200, 60});
    EXPECT_FALSE(button->performTap());
    cover->setUserInteractionEnabled(false);
    EXPECT_TRUE(button->performTap()) << "a view that takes no touches lets them through";

    fixture.window().beginIgnoringInteraction();
    EXPECT_FALSE(button->performTap());
    fixture.window().endIgnoringInteraction();
    button->setHidden(true);
    EXPECT_FALSE(button->performTap());
    // The three taps are the plain one, the half covered one and the one through the cover that
    // takes no touches. Refused taps must not have run the action.
    EXPECT_EQ(taps, 3);
}
