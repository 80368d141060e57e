#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "App/Views/Card/CardViewController.h"
#include "Platform/Foundation/AppPaths.h"
#include "Platform/Foundation/Console.h"
#include "Platform/Foundation/RecordingServices.h"
#include "Platform/Foundation/SharedInstances.h"
#include "Platform/RemoteConfig/RemoteConfigClient.h"
#include "Platform/Speech/RecordingSpeechSynthesizer.h"
#include "Platform/UI/Animation/Animation.h"
#include "Platform/UI/Core/Screen.h"
#include "Platform/UI/Screens/NavigationController.h"
#include "Services/TextToSpeechServiceImpl.h"
#include "Support/FakeAudioSession.h"
#include "Support/IsolatedDataFolder.h"
#include "Support/RecordingViewController.h"
#include "Support/RemoteConfigManagerTestApi.h"
#include "Support/ResourceFolder.h"
#include "Support/ScreenFixture.h"

// A card screen that writes down when its ad and rating call points are reached, with
// the counter and how much had been spoken by then.
class RecordingCardViewController : public CardViewController {
public:
    struct Call {
        std::string what;
        int counter = 0;
        std::size_t spokenBefore = 0;
        friend bool operator==(const Call&, const Call&) = default;
    };
    std::vector<Call> calls;
    std::shared_ptr<platform::RecordingSpeechSynthesizer> speech;

    [[nodiscard]] std::vector<int> interstitialCounters() const
    {
        std::vector<int> counters;
        for (const auto& call : calls)
            if (call.what == "interstitial") counters.push_back(call.counter);
        return counters;
    }

protected:
    void requestInterstitial() override
    {
        calls.push_back({"interstitial", numberCardSwipe, speech ? speech->spoken().size() : 0});
        CardViewController::requestInterstitial();
    }
    void showGameRatingPopup() override
    {
        calls.push_back({"rating", numberCardSwipe, speech ? speech->spoken().size() : 0});
        CardViewController::showGameRatingPopup();
    }
};

// Remote values for the card screen's rules.
inline AdsConfigModel interstitialEvery(std::int64_t count, bool banner = false)
{
    AdsConfigModel ads;
    ads.interstital.enable = true;
    ads.interstital.count = count;
    ads.banner.enable = banner;
    return ads;
}
inline AdsConfigModel banners(bool enable)
{
    AdsConfigModel ads;
    ads.banner.enable = enable;
    return ads;
}
inline RatingPopupModel gameRatingAt(std::int64_t count)
{
    RatingPopupModel rating;
    rating.game.enable = true;
    rating.game.count = count;
    return rating;
}

struct CardScreenOptions {
    std::vector<std::string> files{"cards"};
    bool isZarvish = true;
    int topics = 1;
    AdsConfigModel ads{};
    RatingPopupModel rating{};
    // Keeps the deck in file order (the last card of the last file on top).
    bool unshuffled = true;
    // Where the shuffle draws from, when the deck is not kept in file order; the
    // screen's own source when empty.
    CardViewController::RandomSource randomSource{};
    std::string device = platform::DevicePreset::defaultPreset().name;
};

// The card screen pushed over a pack screen in a real window on the virtual queue: a
// fresh installation, card files of the test's own in a resource folder (with the real
// images), speech recorded, remote values set by the test.
class CardScreenStage {
public:
    CardScreenStage()
    {
        const auto images = realResources_ / "Images";
        resources_ = std::make_unique<ResourceFolder>();
        std::filesystem::copy(images, resources_->path() / "Images", std::filesystem::copy_options::recursive);
        platform::SharedInstances::resetForTesting();
        platform::RecordingServices::shared().setRecording(true);
        platform::SharedInstances::replaceForTesting<platform::AudioSession>(audio_);
        platform::SharedInstances::replaceForTesting<TextToSpeechService>(
            std::make_shared<TextToSpeechServiceImpl>(speech_));
    }

    ~CardScreenStage()
    {
        closeWindow();
        platform::SharedInstances::resetForTesting();
    }

    // Copies a card file of the application's own resources into the stage's folder.
    void copyRealCardFile(const std::string& file) const
    {
        std::filesystem::copy_file(realResources_ / (file + ".json"), resources_->path() / (file + ".json"));
    }

    void write(const std::string& file, const std::string& json) const { resources_->write(file + ".json", json); }

    // Writes a card file of `count` cards "Card 0" ... "Card count-1".
    void writeNumbered(const std::string& file, int count) const
    {
        std::string json = "[";
        for (int index = 0; index < count; ++index)
            json += (index ? ",\"Card " : "\"Card ") + std::to_string(index) + "\"";
        write(file, json + "]");
    }

    // Pushes the card screen and lets it settle.
    RecordingCardViewController& open(const CardScreenOptions& options = {})
    {
        // A second game opens in a window of its own, after the first one has gone.
        closeWindow();
        screen_ = std::make_unique<testing_support::ScreenFixture>(*platform::DevicePreset::named(options.device));
        RemoteConfigManagerTestApi::publishAdsConfig(options.ads);
        RemoteConfigManagerTestApi::publishRatingConfig(options.rating);
        packs_ = std::make_shared<testing_support::RecordingViewController>("Packs", log_);
        navigation_ = std::make_shared<platform::NavigationController>(packs_);
        screen_->setRoot(navigation_);
        game_ = std::make_shared<RecordingCardViewController>();
        game_->speech = speech_;
        game_->nameFiles = options.files;
        game_->isZarvish = options.isZarvish;
        game_->topics = options.topics;
        if (options.unshuffled) {
            game_->setRandomSource([](std::size_t low, std::size_t) { return low; });
        } else if (options.randomSource) {
            game_->setRandomSource(options.randomSource);
        }
        navigation_->push(game_, platform::Animated::Yes);
        settle();
        return *game_;
    }

    // Lets the screen finish what it started: transitions, throws, after-change runs.
    void settle(platform::Milliseconds ms = 1000) { screen_->advance(ms); }

    [[nodiscard]] testing_support::ScreenFixture& screen() { return *screen_; }
    [[nodiscard]] RecordingCardViewController& game() { return *game_; }
    [[nodiscard]] platform::NavigationController& navigation() { return *navigation_; }
    [[nodiscard]] platform::RecordingSpeechSynthesizer& speech() { return *speech_; }
    [[nodiscard]] FakeAudioSession& audio() { return *audio_; }
    [[nodiscard]] IsolatedDataFolder& data() { return data_; }
    [[nodiscard]] platform::ConsoleCapture& console() { return console_; }

    [[nodiscard]] bool isGameOnTop() const { return navigation_->topViewController() == game_.get(); }

    [[nodiscard]] CardCollectionViewCell* topCell() const
    {
        return dynamic_cast<CardCollectionViewCell*>(game_->cardSwiper()->topCardView());
    }
    [[nodiscard]] CardCollectionViewCell* cellFor(int index) const
    {
        return dynamic_cast<CardCollectionViewCell*>(game_->cardSwiper()->cellForCard(index));
    }
    [[nodiscard]] std::string progress() const { return game_->numberTopicsLabel()->text(); }

    // Swipes the top card off with a real touch and lets the stack and the runs finish.
    void swipeTop(platform::SwipeDirection direction, platform::Milliseconds settleFor = 1000)
    {
        auto* top = topCell();
        ASSERT_NE(top, nullptr);
        screen_->swipe(*top, direction);
        settle(settleFor);
    }

    void tap(const platform::View& view) { screen_->tap(view); }
    // Taps the action titled `title` of the alert on screen; false when there is none.
    bool chooseAlertAction(const std::string& title)
    {
        auto* button = screen_->findByText(title);
        if (!button) return false;
        screen_->tap(*button);
        settle();
        return true;
    }
    [[nodiscard]] bool showsText(const std::string& text) const
    {
        auto* view = screen_->findByText(text);
        return view && testing_support::ScreenFixture::isVisible(*view);
    }

private:
    void closeWindow()
    {
        platform::Animation::removeAllAnimations();
        navigation_.reset();
        packs_.reset();
        game_.reset();
        screen_.reset();
    }

    IsolatedDataFolder data_;
    const std::filesystem::path realResources_ = platform::AppPaths::resourcesDirectory();
    std::unique_ptr<ResourceFolder> resources_;
    std::shared_ptr<FakeAudioSession> audio_ = std::make_shared<FakeAudioSession>();
    std::shared_ptr<platform::RecordingSpeechSynthesizer> speech_ =
        std::make_shared<platform::RecordingSpeechSynthesizer>();
    platform::ConsoleCapture console_;
    std::unique_ptr<testing_support::ScreenFixture> screen_;
    testing_support::RecordingViewController::Log log_ = std::make_shared<std::vector<std::string>>();
    std::shared_ptr<testing_support::RecordingViewController> packs_;
    std::shared_ptr<platform::NavigationController> navigation_;
    std::shared_ptr<RecordingCardViewController> game_;
};
