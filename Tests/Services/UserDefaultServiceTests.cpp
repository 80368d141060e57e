#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Services/UserDefaultService.h"
#include "Support/IsolatedDataFolder.h"

TEST(UserDefaultServiceTests, FreshInstallationReadsDefaultsWithoutWritingThem)
{
    IsolatedDataFolder data;
    auto& settings = UserDefaultService::shared();

    EXPECT_TRUE(settings.isFirstLaunch().value());
    EXPECT_TRUE(settings.isFirstPlayGame().value());
    EXPECT_TRUE(settings.isFirstOpen().value());
    EXPECT_TRUE(settings.isFirstShowPopUp().value());
    EXPECT_FALSE(settings.isSpeak().value());
    EXPECT_FALSE(settings.isEnterBackground().value());
    EXPECT_EQ(settings.idLogo().value(), "");
    EXPECT_EQ(settings.adsConfig().value().interstitialLastTime, 0);
    // Checked after the reads above, so that a getter which saved its default on first use would
    // be caught.
    EXPECT_TRUE(data.store().values().empty());
}

TEST(UserDefaultServiceTests, ValuesAreStoredAsTheirJsonText)
{
    IsolatedDataFolder data;
    auto& settings = UserDefaultService::shared();

    // false is also what isSpeak reads as when nothing is stored, so this shows that a value equal
    // to the default is still written.
    settings.isSpeak().setValue(false);
    settings.isFirstLaunch().setValue(false);
    settings.idLogo().setValue("");
    settings.adsConfig().setValue(AdsModel{1'800'000'123});

    EXPECT_EQ(data.store().string("isSpeak"), "false");
    EXPECT_EQ(data.store().string("isFirstLaunch"), "false");
    EXPECT_EQ(data.store().string("idLogo"), "\"\"");
    EXPECT_EQ(data.store().string("adsConfig"), R"({"interstitialLastTime":1800000123})");
    EXPECT_FALSE(settings.isFirstLaunch().value());
    EXPECT_EQ(settings.idLogo().value(), "");
    EXPECT_EQ(settings.adsConfig().value().interstitialLastTime, 1'800'000'123);

    settings.idLogo().setValue("AppIcon_1");
    EXPECT_EQ(data.store().string("idLogo"), "\"AppIcon_1\"");
}

TEST(UserDefaultServiceTests, UnusableStoredTextReadsAsTheDefaultAndStaysUntouched)
{
    IsolatedDataFolder data;
    auto& settings = UserDefaultService::shared();
    struct Case {
        const char* key;
        const char* text;
    };
    // Each text fails for its own reason: 1 is valid JSON but not a boolean, the unquoted words
    // are not JSON at all, and the last two are well-formed objects whose number is a string or a
    // fraction.
    for (const auto& [key, text] :
         {Case{"isFirstLaunch", "1"}, Case{"isSpeak", "yes"}, Case{"idLogo", "AppIcon_1"}, Case{"adsConfig", "garbage"},
          Case{"adsConfig", R"({"interstitialLastTime":"5"})"}, Case{"adsConfig", R"({"interstitialLastTime":1.5})"}}) {
        data.store().set(text, key);
        // All four settings are read in each round, so bad text under one key must not disturb the
        // others.
        EXPECT_TRUE(settings.isFirstLaunch().value());
        EXPECT_FALSE(settings.isSpeak().value());
        EXPECT_EQ(settings.idLogo().value(), "");
        EXPECT_EQ(settings.adsConfig().value().interstitialLastTime, 0);
        // Falling back to the default must not repair or delete what is stored.
        EXPECT_EQ(data.store().string(key), text);
        // Leaves the store empty for the next case, so that each bad text is tested alone.
        data.store().removeObject(key);
    }
    // A member the model does not know is ignored and does not make the whole object unusable.
    data.store().set(R"({"interstitialLastTime":42,"other":true})", "adsConfig");
    EXPECT_EQ(settings.adsConfig().value().interstitialLastTime, 42);
}

TEST(UserDefaultServiceTests, KeysConvertToAndFromTheirNames)
{
    EXPECT_EQ(UserDefaultService::rawValue(UserDefaultService::Key::isEnterBackground), "isEnterBackground");
    EXPECT_EQ(UserDefaultService::keyFromRawValue("idLogo"), UserDefaultService::Key::idLogo);
    // A name that matches no key gives nullopt, not some fallback key.
    EXPECT_EQ(UserDefaultService::keyFromRawValue("isFirsOpen"), std::nullopt);
    EXPECT_EQ(UserDefaultService::keyFromRawValue(""), std::nullopt);
}

namespace {
// A store of its own, in memory, that records what the settings ask of it.
class RecordingUserDefaultService final : public UserDefaultService {
public:
    [[nodiscard]] std::optional<std::string> storedText(Key key) const override
    {
        reads.push_back(key);
        const auto found = texts.find(key);
        return found == texts.end() ? std::nullopt : std::optional<std::string>(found->second);
    }
    void storeText(Key key, std::string_view text) override { texts[key] = std::string(text); }

    std::map<Key, std::string> texts;
    mutable std::vector<Key> reads;
};
}  // namespace

TEST(UserDefaultServiceTests, TheSettingsReadAndWriteThroughTheServiceThatHoldsThem)
{
    IsolatedDataFolder data;
    RecordingUserDefaultService service;
    service.texts[UserDefaultKey::isSpeak] = "true";
    EXPECT_TRUE(service.isSpeak().value());
    EXPECT_EQ(service.reads, std::vector{UserDefaultKey::isSpeak});

    service.adsConfig().setValue(AdsModel{42});
    service.idLogo().setValue("AppIcon_2");
    EXPECT_EQ(service.texts[UserDefaultKey::adsConfig], R"({"interstitialLastTime":42})");
    EXPECT_EQ(service.adsConfig().value().interstitialLastTime, 42);
    EXPECT_EQ(service.idLogo().value(), "AppIcon_2");
    EXPECT_TRUE(data.store().values().empty()) << "the process's store is not touched";
    EXPECT_FALSE(UserDefaultService::shared().isSpeak().value());
}
