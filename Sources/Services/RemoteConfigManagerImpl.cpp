#include "Services/RemoteConfigManagerImpl.h"

#include "Platform/Foundation/Console.h"
#include "Platform/Foundation/StrictJson.h"
#include "Platform/Services/ProtectionCheck.h"

namespace {
constexpr std::int64_t kFetchExpirationSeconds = 1800;

std::shared_ptr<RemoteConfigManagerImpl>& sharedManager()
{
    static std::shared_ptr<RemoteConfigManagerImpl> manager;
    return manager;
}

bool& remoteConfigReady()
{
    static bool ready = false;
    return ready;
}
}  // namespace

RemoteConfigManagerImpl& RemoteConfigManagerImpl::shared()
{
    auto& manager = sharedManager();
    if (!manager) {
        manager = std::make_shared<RemoteConfigManagerImpl>();
        manager->start();
    }
    return *manager;
}

void RemoteConfigManagerImpl::resetSharedForTesting()
{
    sharedManager().reset();
    remoteConfigReady() = false;
}

bool RemoteConfigManagerImpl::isRemoteConfigReady() { return remoteConfigReady(); }

RemoteConfigManagerImpl::RemoteConfigManagerImpl()
    : userDefault(UserDefaultService::shared()), remoteConfig(platform::RemoteConfigClient::shared())
{
    remoteConfig.setMinimumFetchInterval(0);
}

RemoteConfigManagerImpl::~RemoteConfigManagerImpl() { realtimeRegistration_.remove(); }

void RemoteConfigManagerImpl::start()
{
    if (!platform::ProtectionCheck::run()) return;

    const std::weak_ptr<RemoteConfigManagerImpl> weak = weak_from_this();
    // Completions arrive on the main queue; each run applies the values there.
    auto activateAndApply = [weak](const char* line) {
        auto self = weak.lock();
        if (!self) return;
        self->remoteConfig.activate([weak, line](bool, std::optional<std::string> error) {
            auto self = weak.lock();
            if (!self || error) return;
            platform::Console::print(line);
            self->getAllValue();
        });
    };

    remoteConfig.fetch(kFetchExpirationSeconds,
                       [activateAndApply](platform::FetchStatus status, std::optional<std::string> error) {
                           if (status != platform::FetchStatus::Success || error) return;
                           activateAndApply("RC FETCH");
                       });

    if (userDefault.isFirstLaunch.value()) return;

    realtimeRegistration_ = remoteConfig.addOnConfigUpdateListener(
        [activateAndApply](const std::set<std::string>&, std::optional<std::string> error) {
            if (error) return;
            activateAndApply("RC REALTIME");
        });
}

void RemoteConfigManagerImpl::getAllValue()
{
    obConfigPublisher.accept(remoteConfig.string("onboarding"));

    const auto rating = platform::decodeJson(remoteConfig.bytes("ratingPopUp"), RatingPopupModel::decode);
    if (!rating) {
        platform::Console::print("Error: " + rating.error().description);
        remoteConfig.rejectActivatedValues();
        return;
    }
    ratingConfigPublisher.accept(rating.value());
    platform::Console::print("RC 2: " + rating.value().description());

    const auto ads = platform::decodeJson(remoteConfig.bytes("ads_config"), AdsConfigModel::decode);
    if (!ads) {
        platform::Console::print("Error: " + ads.error().description);
        remoteConfig.rejectActivatedValues();
        return;
    }
    adsConfigPublisher.accept(ads.value());
    platform::Console::print("RC 3: " + ads.value().description());

    didGetAllValuePublisher.accept(true);
    remoteConfigReady() = true;
    platform::Console::print("RC GET ALL VALUE!!!");
}
