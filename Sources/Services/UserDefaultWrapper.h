#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "Platform/Foundation/StrictJson.h"
#include "Services/AdsModel.h"

// The keys of the settings store; each stored under its own name.
enum class UserDefaultKey {
    isFirstLaunch,
    isSpeak,
    isFirstShowPopUp,
    isFirstOpen,
    adsConfig,
    idLogo,
    isFirstPlayGame,
    isEnterBackground
};

// How a stored type turns into the JSON text kept in the store and back.
template <class T>
struct UserDefaultCoding;

template <>
struct UserDefaultCoding<bool> {
    static nlohmann::json encode(bool value) { return value; }
    static bool decode(const platform::JsonReader& reader) { return reader.boolean(); }
};

template <>
struct UserDefaultCoding<std::string> {
    static nlohmann::json encode(const std::string& value) { return value; }
    static std::string decode(const platform::JsonReader& reader) { return reader.string(); }
};

template <>
struct UserDefaultCoding<AdsModel> {
    static nlohmann::json encode(const AdsModel& value) { return value.encode(); }
    static AdsModel decode(const platform::JsonReader& reader) { return AdsModel::decode(reader); }
};

[[nodiscard]] std::string_view rawValue(UserDefaultKey key);

class UserDefaultService;

// One typed setting in the store of the service that holds it: reads decode the stored
// text afresh (the default when nothing usable is stored, without writing it back); writes
// store the JSON text at once. The definitions follow UserDefaultService's.
template <class T>
class UserDefaultWrapper {
public:
    UserDefaultWrapper(UserDefaultService& service, UserDefaultKey key_, T defaultValue_)
        : defaultValue(std::move(defaultValue_)), key(key_), service_(service)
    {
    }

    [[nodiscard]] T value() const;
    void setValue(const T& value) const;

    T defaultValue;
    UserDefaultKey key;

private:
    UserDefaultService& service_;
};
