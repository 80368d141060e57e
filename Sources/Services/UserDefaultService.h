#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "Services/AdsModel.h"
#include "Services/UserDefaultWrapper.h"

// The only gateway to the persistent flags and records of the application. Every
// value is kept in the settings store as the text of its JSON encoding.
class UserDefaultService {
public:
    using Key = UserDefaultKey;

    [[nodiscard]] static UserDefaultService& shared();

    [[nodiscard]] static std::string_view rawValue(Key key) { return ::rawValue(key); }
    [[nodiscard]] static std::optional<Key> keyFromRawValue(std::string_view rawValue);

    UserDefaultWrapper<bool> isFirstLaunch{Key::isFirstLaunch, true};
    UserDefaultWrapper<bool> isSpeak{Key::isSpeak, false};
    UserDefaultWrapper<bool> isFirstPlayGame{Key::isFirstPlayGame, true};
    UserDefaultWrapper<bool> isFirstOpen{Key::isFirstOpen, true};
    UserDefaultWrapper<bool> isFirstShowPopUp{Key::isFirstShowPopUp, true};
    UserDefaultWrapper<std::string> idLogo{Key::idLogo, ""};
    UserDefaultWrapper<AdsModel> adsConfig{Key::adsConfig, AdsModel{0}};
    UserDefaultWrapper<bool> isEnterBackground{Key::isEnterBackground, false};
};
