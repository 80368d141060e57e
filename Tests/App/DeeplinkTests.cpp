/*
 * Checks the two halves of link handling: which addresses BlogsDeeplinkHandler accepts, and how
 * DeeplinkCoordinator picks among several handlers. The coordinator takes ownership of the
 * handlers and reports through handleURL whether one of them took the link.
 */
#include <gtest/gtest.h>

#include "App/BlogsDeeplinkHandler.h"
#include "App/DeeplinkCoordinator.h"

namespace {
// Gives a fixed answer to canOpenURL and notes what it is told to open. The list is held by
// reference because the coordinator owns the handler, so the list must outlive both.
class RecordingHandler final : public DeeplinkHandlerProtocol {
public:
    RecordingHandler(bool accepts, std::vector<std::string>& opened) : accepts_(accepts), opened_(opened) {}
    [[nodiscard]] bool canOpenURL(const platform::Url&) const override { return accepts_; }
    void openURL(const platform::Url& url) override { opened_.push_back(url.absoluteString()); }

private:
    bool accepts_;
    std::vector<std::string>& opened_;
};
}  // namespace

TEST(DeeplinkTests, OnlyUrlsStartingWithThePrefixAreAccepted)
{
    std::vector<std::unique_ptr<DeeplinkHandlerProtocol>> handlers;
    // The weak pointer is empty: accepting a link must not depend on a screen being there.
    handlers.push_back(std::make_unique<BlogsDeeplinkHandler>(std::weak_ptr<platform::ViewController>()));
    DeeplinkCoordinator coordinator(std::move(handlers));

    struct Case {
        const char* url;
        bool accepted;
    };
    // The comparison is case-sensitive and runs from the very start, so a capital in scheme or
    // host is refused, while a path or query after the prefix is fine.
    for (const auto& [url, accepted] :
         {Case{"zarvish://home", true}, Case{"zarvish://home/packs/3", true}, Case{"zarvish://home?tab=2", true},
          Case{"zarvish://settings", false}, Case{"ZARVISH://home", false}, Case{"zarvish://Home", false},
          Case{"https://home.example", false}}) {
        const auto parsed = platform::Url::parse(url);
        ASSERT_TRUE(parsed.has_value()) << url;
        EXPECT_EQ(coordinator.handleURL(*parsed), accepted) << url;
    }
}

TEST(DeeplinkTests, TheFirstHandlerThatCanOpenTheUrlOpensIt)
{
    std::vector<std::string> first, second, third;
    std::vector<std::unique_ptr<DeeplinkHandlerProtocol>> handlers;
    // The refusing handler is passed over, the second opens the link, and the third would accept
    // it too but must not be asked to open it.
    handlers.push_back(std::make_unique<RecordingHandler>(false, first));
    handlers.push_back(std::make_unique<RecordingHandler>(true, second));
    handlers.push_back(std::make_unique<RecordingHandler>(true, third));
    DeeplinkCoordinator coordinator(std::move(handlers));

    EXPECT_TRUE(coordinator.handleURL(*platform::Url::parse("zarvish://home")));
    EXPECT_TRUE(first.empty());
    EXPECT_EQ(second, std::vector<std::string>{"zarvish://home"});
    EXPECT_TRUE(third.empty());
}
