#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "Services/AdsModel.h"
#include "Services/UserDefaultWrapper.h"

// The only gateway to the persistent flags and records of the application. Every
// value is kept in the settings store as the text of its JSON encoding. Screens and
// services hold this interface and reach it through `shared()`.
class UserDefaultService {
public:
    using Key = UserDefaultKey;

    virtual ~UserDefaultService() = default;

    // The process's service (a UserDefaultServiceImpl on the platform's settings store),
    // built on first use and kept in platform::SharedInstances, where a test may put
    // another one.
    [[nodiscard]] static UserDefaultService& shared();

    [[nodiscard]] static std::string_view rawValue(Key key) { return ::rawValue(key); }
    [[nodiscard]] static std::optional<Key> keyFromRawValue(std::string_view rawValue);

    // The typed settings, each with its key and the value read when nothing usable is
    // stored.
    [[nodiscard]] virtual const UserDefaultWrapper<bool>& isFirstLaunch() const = 0;
    [[nodiscard]] virtual const UserDefaultWrapper<bool>& isSpeak() const = 0;
    [[nodiscard]] virtual const UserDefaultWrapper<bool>& isFirstPlayGame() const = 0;
    [[nodiscard]] virtual const UserDefaultWrapper<bool>& isFirstOpen() const = 0;
    [[nodiscard]] virtual const UserDefaultWrapper<bool>& isFirstShowPopUp() const = 0;
    [[nodiscard]] virtual const UserDefaultWrapper<std::string>& idLogo() const = 0;
    [[nodiscard]] virtual const UserDefaultWrapper<AdsModel>& adsConfig() const = 0;
    [[nodiscard]] virtual const UserDefaultWrapper<bool>& isEnterBackground() const = 0;
};
