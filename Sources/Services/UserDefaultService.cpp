/*
 * Ties each settings key to the name it is stored under and creates the shared settings service.
 * One table serves both directions, so rawValue() and keyFromRawValue() cannot disagree.
 */
#include "Services/UserDefaultService.h"

#include <array>
#include <memory>
#include <utility>

#include "Platform/Foundation/SharedInstances.h"
#include "Services/UserDefaultServiceImpl.h"

namespace {
// These names are the keys in the settings store: after a rename, values saved under the old name
// are no longer found and reads return the default. A new enum value needs a row here and a larger
// array size.
constexpr std::array<std::pair<UserDefaultKey, std::string_view>, 8> kKeyNames{{
    {UserDefaultKey::isFirstLaunch, "isFirstLaunch"},
    {UserDefaultKey::isSpeak, "isSpeak"},
    {UserDefaultKey::isFirstShowPopUp, "isFirstShowPopUp"},
    {UserDefaultKey::isFirstOpen, "isFirstOpen"},
    {UserDefaultKey::adsConfig, "adsConfig"},
    {UserDefaultKey::idLogo, "idLogo"},
    {UserDefaultKey::isFirstPlayGame, "isFirstPlayGame"},
    {UserDefaultKey::isEnterBackground, "isEnterBackground"},
}};
}  // namespace

std::string_view rawValue(UserDefaultKey key)
{
    for (const auto& [candidate, name] : kKeyNames) {
        if (candidate == key) return name;
    }
    return {};
}

UserDefaultService& UserDefaultService::shared()
{
    return platform::SharedInstances::get<UserDefaultService>(
        [] { return std::make_shared<UserDefaultServiceImpl>(); });
}

std::optional<UserDefaultService::Key> UserDefaultService::keyFromRawValue(std::string_view rawValue)
{
    for (const auto& [key, name] : kKeyNames) {
        // The match is exact and case-sensitive.
        if (name == rawValue) return key;
    }
    return std::nullopt;
}
