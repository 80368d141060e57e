#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "Services/AdsModel.h"
#include "Services/UserDefaultWrapper.h"

// The only gateway to the persistent flags and records of the application. Every
// value is kept in the settings store as the text of its JSON encoding; an implementation
// is that store (the stored text per key), and the typed settings read and write through
// it. Screens and services hold this interface and reach it through `shared()`.
class UserDefaultService {
public:
    using Key = UserDefaultKey;

    virtual ~UserDefaultService() = default;
    UserDefaultService(const UserDefaultService&) = delete;
    UserDefaultService& operator=(const UserDefaultService&) = delete;

    // The process's service (a UserDefaultServiceImpl on the platform's settings store),
    // built on first use and kept in platform::SharedInstances, where a test may put
    // another one.
    [[nodiscard]] static UserDefaultService& shared();

    [[nodiscard]] static std::string_view rawValue(Key key) { return ::rawValue(key); }
    [[nodiscard]] static std::optional<Key> keyFromRawValue(std::string_view rawValue);

    // The JSON text stored under `key`, if any.
    [[nodiscard]] virtual std::optional<std::string> storedText(Key key) const = 0;
    virtual void storeText(Key key, std::string_view text) = 0;

    // The typed settings, each with its key and the value read when nothing usable is
    // stored.
    [[nodiscard]] const UserDefaultWrapper<bool>& isFirstLaunch() const { return isFirstLaunch_; }
    [[nodiscard]] const UserDefaultWrapper<bool>& isSpeak() const { return isSpeak_; }
    [[nodiscard]] const UserDefaultWrapper<bool>& isFirstPlayGame() const { return isFirstPlayGame_; }
    [[nodiscard]] const UserDefaultWrapper<bool>& isFirstOpen() const { return isFirstOpen_; }
    [[nodiscard]] const UserDefaultWrapper<bool>& isFirstShowPopUp() const { return isFirstShowPopUp_; }
    [[nodiscard]] const UserDefaultWrapper<std::string>& idLogo() const { return idLogo_; }
    [[nodiscard]] const UserDefaultWrapper<AdsModel>& adsConfig() const { return adsConfig_; }
    [[nodiscard]] const UserDefaultWrapper<bool>& isEnterBackground() const { return isEnterBackground_; }

protected:
    UserDefaultService() = default;

private:
    UserDefaultWrapper<bool> isFirstLaunch_{*this, Key::isFirstLaunch, true};
    UserDefaultWrapper<bool> isSpeak_{*this, Key::isSpeak, false};
    UserDefaultWrapper<bool> isFirstPlayGame_{*this, Key::isFirstPlayGame, true};
    UserDefaultWrapper<bool> isFirstOpen_{*this, Key::isFirstOpen, true};
    UserDefaultWrapper<bool> isFirstShowPopUp_{*this, Key::isFirstShowPopUp, true};
    UserDefaultWrapper<std::string> idLogo_{*this, Key::idLogo, ""};
    UserDefaultWrapper<AdsModel> adsConfig_{*this, Key::adsConfig, AdsModel{0}};
    UserDefaultWrapper<bool> isEnterBackground_{*this, Key::isEnterBackground, false};
};

template <class T>
T UserDefaultWrapper<T>::value() const
{
    const auto stored = service_.storedText(key);
    if (!stored) return defaultValue;
    const auto decoded = platform::decodeJson(*stored, UserDefaultCoding<T>::decode);
    return decoded ? decoded.value() : defaultValue;
}

template <class T>
void UserDefaultWrapper<T>::setValue(const T& value) const
{
    std::string text;
    try {
        text = UserDefaultCoding<T>::encode(value).dump();
    } catch (const nlohmann::json::exception&) {
        return;  // not encodable (a string that is not UTF-8): keep what is stored
    }
    service_.storeText(key, text);
}
