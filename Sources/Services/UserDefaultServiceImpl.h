/*
 * Binds each setting to its key, its type and the default returned when nothing usable is stored.
 * The accessors hand out const references to wrappers owned by the service, which stay valid as
 * long as it lives. Callers can still write through them, because setValue() is const and changes
 * the settings store, not the wrapper.
 */
#pragma once

#include <string>

#include "Services/UserDefaultService.h"

// The settings on platform::UserDefaults::standard(), in the order of their keys.
class UserDefaultServiceImpl final : public UserDefaultService {
public:
    [[nodiscard]] const UserDefaultWrapper<bool>& isFirstLaunch() const override { return isFirstLaunch_; }
    [[nodiscard]] const UserDefaultWrapper<bool>& isSpeak() const override { return isSpeak_; }
    [[nodiscard]] const UserDefaultWrapper<bool>& isFirstPlayGame() const override { return isFirstPlayGame_; }
    [[nodiscard]] const UserDefaultWrapper<bool>& isFirstOpen() const override { return isFirstOpen_; }
    [[nodiscard]] const UserDefaultWrapper<bool>& isFirstShowPopUp() const override { return isFirstShowPopUp_; }
    [[nodiscard]] const UserDefaultWrapper<std::string>& idLogo() const override { return idLogo_; }
    [[nodiscard]] const UserDefaultWrapper<AdsModel>& adsConfig() const override { return adsConfig_; }
    [[nodiscard]] const UserDefaultWrapper<bool>& isEnterBackground() const override { return isEnterBackground_; }

private:
    // With nothing stored, value() returns true on every read until someone stores false, since
    // reading never writes the default back. RemoteConfigManagerImpl::start() relies on this to
    // skip its update listener.
    UserDefaultWrapper<bool> isFirstLaunch_{Key::isFirstLaunch, true};
    UserDefaultWrapper<bool> isSpeak_{Key::isSpeak, false};
    UserDefaultWrapper<bool> isFirstPlayGame_{Key::isFirstPlayGame, true};
    UserDefaultWrapper<bool> isFirstOpen_{Key::isFirstOpen, true};
    UserDefaultWrapper<bool> isFirstShowPopUp_{Key::isFirstShowPopUp, true};
    UserDefaultWrapper<std::string> idLogo_{Key::idLogo, ""};
    // A stored record that no longer decodes also reads as this default.
    UserDefaultWrapper<AdsModel> adsConfig_{Key::adsConfig, AdsModel{0}};
    UserDefaultWrapper<bool> isEnterBackground_{Key::isEnterBackground, false};
};
