#include "Platform/Automation/AutomationSession.h"
#include "Platform/Foundation/SharedInstances.h"

#include <gtest/gtest.h>

#include <QImage>

#include "Platform/Automation/AutomationDemoApplication.h"
#include "Platform/Foundation/MainQueue.h"
#include "Platform/Foundation/RecordingServices.h"
#include "Platform/Foundation/VirtualMainQueue.h"
#include "Platform/Host/HostWindow.h"
#include "Platform/UI/Core/Application.h"
#include "Platform/UI/Core/Window.h"
#include "Support/IsolatedDataFolder.h"
#include "Support/TemporaryDirectory.h"

namespace {

using nlohmann::json;
using platform::AutomationSession;

// The demo application launched on a virtual queue, driven by one session, as
// `--automation --virtual-time` runs it.
class AutomationSessionTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The queue goes in before the application is built and launched, so that work scheduled
        // during the launch already runs on virtual time.
        platform::MainQueue::install(queue_);
        platform::SharedInstances::resetForTesting();
        // The session is made before the launch, and the lines written during the launch are among
        // those its console command returns later.
        session_ = std::make_unique<AutomationSession>(
            AutomationSession::Options{queue_,
                                       true,
                                       2,
                                       {},
                                       [](const std::filesystem::path& path, double ratio) {
                                           return platform::HostWindow::writeScreenshot(path, ratio);
                                       },
                                       std::nullopt});
        platform::Application::shared().setDelegate(std::make_shared<automation_demo::DemoApplicationDelegate>());
        platform::Application::shared().launch();
        platform::Application::shared().becomeActive();
    }

    void TearDown() override
    {
        // The session holds the queue and works on the shared application, so it goes before
        // either is taken down.
        session_.reset();
        platform::SharedInstances::resetForTesting();
        // Callbacks still waiting on the queue get their turn while it is installed, instead of
        // being left over for the next test.
        queue_->advance(1000);
        platform::MainQueue::install(nullptr);
        // Those callbacks may have built shared instances again, hence a second reset after the
        // first.
        platform::SharedInstances::resetForTesting();
    }

    // Accepts failed commands as well: it only requires that the answer has an "ok" key and leaves
    // its value to the caller.
    json run(const std::string& line)
    {
        json answer = session_->performLine(line);
        EXPECT_TRUE(answer.contains("ok")) << line;
        return answer;
    }
    json ok(const std::string& line)
    {
        json answer = run(line);
        EXPECT_EQ(answer["ok"], true) << line << " answered " << answer.dump();
        return answer;
    }
    // The query is the inside of a JSON object without its braces: "id":"swatch" becomes
    // {"cmd":"find","id":"swatch"}. A count other than one fails the test but does not stop it, so
    // an empty result is returned as null instead of being indexed; with several matches the first
    // is returned.
    json node(const std::string& query)
    {
        json answer = ok(R"({"cmd":"find",)" + query + "}");
        EXPECT_EQ(answer["views"].size(), 1u) << query;
        return answer["views"].empty() ? json() : answer["views"][0];
    }

    // Members are destroyed in reverse order of declaration, so the data folder outlasts the queue
    // and the session.
    IsolatedDataFolder data_;
    std::shared_ptr<platform::VirtualMainQueue> queue_ = std::make_shared<platform::VirtualMainQueue>();
    std::unique_ptr<AutomationSession> session_;
};

TEST_F(AutomationSessionTest, TapsNavigateThroughTheStackAndThePresentedScreens)
{
    EXPECT_EQ(
        ok(R"({"cmd":"screens"})"),
        (json{{"ok", true}, {"stack", {"DemoHomeViewController"}}, {"presented", json::array()}, {"tab", nullptr}}));

    const json tapped = ok(R"({"cmd":"tap","text":"Next"})");
    EXPECT_EQ(tapped["hit"]["id"], "nextButton");
    EXPECT_EQ(tapped["hit"]["type"], "Button");
    // The push animates; the arriving screen takes no touches until it is in place, so a
    // tap where its button will be lands on the screen it covers.
    const json during = ok(R"({"cmd":"tap","x":196,"y":430})")["hit"];
    // The tap must land on something; only the arriving button is ruled out.
    EXPECT_FALSE(during.is_null());
    EXPECT_NE(during["id"], "presentButton");
    // The total is exactly 400 although two taps came before, so a tap by itself takes no virtual
    // time.
    EXPECT_EQ(ok(R"({"cmd":"advance","ms":400})")["now_ms"], 400);
    EXPECT_EQ(ok(R"({"cmd":"screens"})")["stack"], (json{"DemoHomeViewController", "DemoDetailViewController"}));

    ok(R"({"cmd":"tap","id":"presentButton"})");
    ok(R"({"cmd":"advance","ms":400})");
    // A presented screen is listed apart from the navigation stack, not pushed onto it.
    EXPECT_EQ(ok(R"({"cmd":"screens"})")["presented"], (json{"DemoModalViewController"}));

    // This request spells the key "command" where the others use "cmd"; both are accepted.
    ok(R"({"command":"tap","text":"Close"})");
    ok(R"({"cmd":"advance","ms":400})");
    const json screens = ok(R"({"cmd":"screens"})");
    EXPECT_EQ(screens["presented"], json::array());
    // Closing takes away only the presented screen: home and detail stay on the stack.
    EXPECT_EQ(screens["stack"].size(), 2u);

    const json lines = ok(R"({"cmd":"console"})")["lines"];
    EXPECT_EQ(lines, (json{"Launched 1", "Became active", "Next tapped"}));
    // The first read took the lines away, so an immediate second one finds none.
    EXPECT_EQ(ok(R"({"cmd":"console"})")["lines"], json::array());
}

TEST_F(AutomationSessionTest, TreeAndFindDescribeTheViewsInWindowPoints)
{
    const json tree = ok(R"({"cmd":"tree"})")["tree"];
    EXPECT_EQ(tree["type"], "Window");
    EXPECT_EQ(tree["frame"], (json{0, 0, 393, 852}));

    const json swatch = node(R"("id":"swatch")");
    EXPECT_EQ(swatch["type"], "View");
    EXPECT_EQ(swatch["frame"], (json{20, 140, 100, 100}));
    EXPECT_EQ(swatch["background"], "#00C040");
    EXPECT_EQ(swatch["hidden"], false);
    EXPECT_EQ(swatch["alpha"], 1);
    // A find result describes the view alone, while tree adds "children". A view that has no text
    // leaves the key out instead of giving an empty string.
    EXPECT_FALSE(swatch.contains("children"));
    EXPECT_FALSE(swatch.contains("text"));

    const json title = node(R"("text":"Hello")");
    EXPECT_EQ(title["type"], "Label");
    EXPECT_EQ(title["id"], "titleLabel");
    EXPECT_EQ(title["textColor"], "#FFFFFF");

    // A button is one node: its own title label is not listed again.
    const json button = ok(R"({"cmd":"tree","id":"nextButton"})")["tree"];
    EXPECT_EQ(button["text"], "Next");
    EXPECT_EQ(button["enabled"], true);
    EXPECT_EQ(button["selected"], false);
    EXPECT_EQ(button["children"], json::array());
    EXPECT_EQ(ok(R"({"cmd":"find","text":"Next"})")["views"].size(), 1u);

    // Hidden and translucent views still count, with their state.
    auto& window = *platform::Window::keyWindow();
    // The view is changed directly, behind the session's back; the next find has to read the live
    // state.
    auto* swatchView = platform::ViewQuery::byId("swatch").find(window);
    ASSERT_NE(swatchView, nullptr);
    swatchView->setHidden(true);
    swatchView->setAlpha(0.5);
    swatchView->setBackgroundColor(platform::Color::hex(0xFFFFFF, 0.25));
    const json hidden = node(R"("id":"swatch")");
    EXPECT_EQ(hidden["hidden"], true);
    EXPECT_EQ(hidden["alpha"], 0.5);
    EXPECT_EQ(hidden["background"], "#FFFFFF@0.25");

    // Matches come in tree order; `index` picks one for tree, tap and swipe.
    const json labels = ok(R"({"cmd":"find","type":"Label"})")["views"];
    // The button's inner title label is not among them, which leaves two. The count is asserted
    // because the next lines index into the list.
    ASSERT_EQ(labels.size(), 2u);
    EXPECT_EQ(labels[0]["id"], "titleLabel");
    EXPECT_EQ(labels[1]["id"], "swipeLabel");
    // Indexes start at zero, so 1 is the second label. The query may stand beside the command or
    // inside a "root" object, with the same result.
    EXPECT_EQ(ok(R"({"cmd":"tree","type":"Label","index":1})")["tree"]["id"], "swipeLabel");
    EXPECT_EQ(ok(R"({"cmd":"tree","root":{"type":"Label","index":1}})")["tree"]["id"], "swipeLabel");
    // Finding nothing is a successful answer with an empty list, whereas tree and tap fail when
    // their target is missing.
    EXPECT_EQ(ok(R"({"cmd":"find","id":"nothing"})")["views"], json::array());
}

TEST_F(AutomationSessionTest, TapGoesThroughHitTestingSoACoveredViewIsNotTapped)
{
    // Without anything in front, the same request reaches the swatch itself; this is the baseline
    // for the covered case.
    EXPECT_EQ(ok(R"({"cmd":"tap","id":"swatch"})")["hit"]["id"], "swatch");

    auto cover = std::make_shared<platform::View>();
    cover->setAccessibilityIdentifier("cover");
    // The cover spans y from 100 to 300 and is added last, so it lies in front of the whole
    // swatch, which spans 140 to 240.
    cover->setFrame({0, 100, 393, 200});
    platform::Window::keyWindow()->addSubview(cover);
    EXPECT_EQ(ok(R"({"cmd":"tap","id":"swatch"})")["hit"]["id"], "cover");
    EXPECT_EQ(ok(R"({"cmd":"tap","x":10,"y":150})")["hit"]["id"], "cover");
    // At y 350 the point is below the cover's lower edge at 300, so the touch gets through to a
    // view underneath.
    EXPECT_EQ(ok(R"({"cmd":"tap","x":10,"y":350})")["hit"]["type"], "View");
    EXPECT_EQ(ok(R"({"cmd":"screens"})")["stack"].size(), 1u);
}

TEST_F(AutomationSessionTest, SwipesMoveOverVirtualTimeAndAimAtTheTopCardByDefault)
{
    ok(R"({"cmd":"swipe","direction":"left"})");
    EXPECT_EQ(node(R"("id":"swipeLabel")")["text"], "Swiped left");
    // The swipe command advances the queue by its own duration, so no separate advance is needed
    // before the result is read.
    EXPECT_EQ(queue_->now(), AutomationSession::kSwipeDuration);

    ok(R"({"cmd":"swipe","direction":"up","id":"card","distance":120})");
    EXPECT_EQ(node(R"("id":"swipeLabel")")["text"], "Swiped up");

    // From the window's centre, away from the card, nothing takes the swipe.
    ok(R"({"cmd":"swipe","direction":"down","id":"swatch"})");
    // A swipe that no view takes still answers ok; the label and the last console line remain
    // those of the swipe before.
    EXPECT_EQ(node(R"("id":"swipeLabel")")["text"], "Swiped up");
    EXPECT_EQ(ok(R"({"cmd":"console"})")["lines"].back(), "Swiped up");
}

TEST_F(AutomationSessionTest, LifeCycleUrlsDefaultsAndPlatformRecords)
{
    // Empties the console of the launch lines, so that the comparison further down holds only what
    // this test causes.
    ok(R"({"cmd":"console"})");
    ok(R"({"cmd":"app","event":"background"})");
    EXPECT_EQ(platform::Application::shared().state(), platform::ApplicationState::Background);
    ok(R"({"cmd":"app","event":"active"})");
    EXPECT_EQ(platform::Application::shared().state(), platform::ApplicationState::Active);

    EXPECT_EQ(ok(R"({"cmd":"open_url","url":"demo://x?y=1"})")["handled"], true);
    // A refused address is not a failed command: "ok" stays true and the refusal is told by
    // "handled".
    EXPECT_EQ(ok(R"({"cmd":"open_url","url":"other://x"})")["handled"], false);
    EXPECT_EQ(ok(R"({"cmd":"console"})")["lines"],
              (json{"Entered background", "Became active", "Open demo://x?y=1 handled", "Open other://x refused"}));

    // Going to the background and back is not a new launch, so the stored count is still 1. Values
    // come as strings.
    EXPECT_EQ(ok(R"({"cmd":"defaults"})")["values"], (json{{"launchCount", "1"}}));

    const json empty = ok(R"({"cmd":"platform"})");
    // With nothing recorded the keys are still there, holding empty arrays, so a client can read
    // them without testing for their presence.
    for (const char* list : {"spoken", "opened_urls", "shared", "mail", "alternate_icon", "ads_presented"}) {
        EXPECT_EQ(empty[list], json::array()) << list;
    }
    EXPECT_EQ(empty["speech_stops"], 0);
    EXPECT_EQ(empty["review_requests"], 0);

    auto& records = platform::RecordingServices::shared();
    // The records are filled by hand, which tests how they are reported without going through the
    // services that would write them.
    records.spoken = {"first", "second"};
    records.speechStops = 1;
    records.mail.push_back({{"support@example.com"}, "Hello", "Body"});
    records.alternateIcon = {std::string("dark"), std::nullopt};
    const json recorded = ok(R"({"cmd":"platform"})");
    EXPECT_EQ(recorded["spoken"], (json{"first", "second"}));
    EXPECT_EQ(recorded["speech_stops"], 1);
    EXPECT_EQ(recorded["mail"][0]["recipients"], (json{"support@example.com"}));
    EXPECT_EQ(recorded["mail"][0]["subject"], "Hello");
    // An empty optional is reported as null and not skipped, so the list keeps one entry for each
    // record.
    EXPECT_EQ(recorded["alternate_icon"], (json{"dark", nullptr}));
}

TEST_F(AutomationSessionTest, BadCommandsAnswerOkFalseAndChangeNothing)
{
    // The lines cover text that is not a JSON object, missing or mistyped keys, unknown words,
    // values out of range and targets that do not exist. Only one view matches "Next", so index 1
    // is already past the end, and 1e300 is a valid JSON number but far too large for a count of
    // milliseconds.
    const std::vector<std::string> lines = {
        "garbage",
        "",
        "[1,2]",
        "{}",
        R"({"cmd":5})",
        R"({"cmd":"fly"})",
        R"({"cmd":"advance"})",
        R"({"cmd":"advance","ms":-5})",
        R"({"cmd":"advance","ms":1e300})",
        R"({"cmd":"tap"})",
        R"({"cmd":"tap","id":"missing"})",
        R"({"cmd":"tap","text":"Next","index":1})",
        R"({"cmd":"tap","id":3})",
        R"({"cmd":"tap","id":"nextButton","index":-1})",
        R"({"cmd":"find"})",
        R"({"cmd":"tree","id":"missing"})",
        R"({"cmd":"tree","root":{"id":"missing"}})",
        R"({"cmd":"tree","root":"nextButton"})",
        R"({"cmd":"swipe"})",
        R"({"cmd":"swipe","direction":"sideways"})",
        R"({"cmd":"swipe","direction":"left","distance":0})",
        R"({"cmd":"swipe","direction":"left","id":"missing"})",
        R"({"cmd":"app","event":"sleep"})",
        R"({"cmd":"open_url"})",
        R"({"cmd":"open_url","url":"not a url"})",
        R"({"cmd":"screenshot"})",
    };
    // Emptied first, so that the empty list expected after the loop shows that no rejected command
    // made the application write a line.
    ok(R"({"cmd":"console"})");
    // The whole tree is kept and compared as one value afterwards, which catches a change in any
    // view it describes.
    const json treeBefore = ok(R"({"cmd":"tree"})");
    for (const auto& line : lines) {
        const json answer = run(line);
        EXPECT_EQ(answer["ok"], false) << line;
        EXPECT_TRUE(answer["error"].is_string() && !answer["error"].get<std::string>().empty()) << line;
    }
    // Still zero: neither the launch nor a rejected command, including the swipes with a bad
    // argument, has moved time.
    EXPECT_EQ(queue_->now(), 0);
    EXPECT_EQ(ok(R"({"cmd":"tree"})"), treeBefore);
    EXPECT_EQ(ok(R"({"cmd":"screens"})")["stack"].size(), 1u);
    EXPECT_EQ(ok(R"({"cmd":"console"})")["lines"], json::array());
    EXPECT_EQ(platform::Application::shared().state(), platform::ApplicationState::Active);
    EXPECT_FALSE(session_->quitRequested());
    // Sent last, to show that the flag was unset through all the failures and that this command
    // sets it.
    ok(R"({"cmd":"quit"})");
    EXPECT_TRUE(session_->quitRequested());
}

TEST_F(AutomationSessionTest, ScreenshotShowsWhatTheTreeSays)
{
    TemporaryDirectory folder;
    const auto path = folder / "shot.png";
    ok(R"({"cmd":"screenshot","path":")" + path.string() + R"("})");
    const QImage image(QString::fromStdString(path.string()));
    ASSERT_FALSE(image.isNull());
    // The window measures 393 by 852 points and the session was given a ratio of 2, hence 786 by
    // 1704 pixels.
    EXPECT_EQ(image.size(), QSize(786, 1704));

    for (const char* id : {"swatch", "card"}) {
        const json view = node(std::string(R"("id":")") + id + "\"");
        // Samples 4 points inside the view's top left corner, converted to pixels: the swatch at
        // (20, 140) is read at (48, 288).
        const int x = static_cast<int>((view["frame"][0].get<double>() + 4) * 2);
        const int y = static_cast<int>((view["frame"][1].get<double>() + 4) * 2);
        // Qt writes the hex digits in lower case and the session in upper case. The comparison
        // works for opaque backgrounds only, since a translucent one would carry an alpha suffix.
        EXPECT_EQ(QColor(image.pixel(x, y)).name(QColor::HexRgb).toUpper().toStdString(),
                  view["background"].get<std::string>())
            << id;
    }

    // The folder cannot be created there, so writing fails; the failure has to come back as an
    // answer, which is why run is used and not ok.
    EXPECT_EQ(run(R"({"cmd":"screenshot","path":"/proc/no/such/folder/shot.png"})")["ok"], false);
}

}  // namespace
