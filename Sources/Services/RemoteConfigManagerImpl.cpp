#include "Services/RemoteConfigManagerImpl.h"

#include "Platform/Foundation/Console.h"
#include "Platform/Foundation/SharedInstances.h"
#include "Platform/Foundation/StrictJson.h"
#include "Platform/RemoteConfig/ProtectionCheck.h"

namespace {
constexpr std::int64_t kFetchExpirationSeconds = 1800;

// Whether a complete set of values arrived in this process: a shared instance of its
// own, so that it outlives a replaced manager and a test reset forgets it.
struct RemoteConfigReadiness {
    bool ready = false;
};

bool& remoteConfigReady()
{
    return platform::SharedInstances::get<RemoteConfigReadiness>(
               [] { return std::make_shared<RemoteConfigReadiness>(); })
        .ready;
}
}  // namespace

RemoteConfigManager& RemoteConfigManager::shared()
{
    if (auto* existing = platform::SharedInstances::existing<RemoteConfigManager>()) return *existing;
    // Kept before it starts, so that everything the start sets off finds this one.
    auto& manager =
        platform::SharedInstances::get<RemoteConfigManager>([] { return std::make_shared<RemoteConfigManagerImpl>(); });
    // The cast holds because this point is reached only when no manager existed, so the factory
    // above built the Impl. start() cannot move into the constructor: weak_from_this() is empty
    // until a shared_ptr owns the object.
    static_cast<RemoteConfigManagerImpl&>(manager).start();
    return manager;
}

bool RemoteConfigManager::isRemoteConfigReady()
{
    return remoteConfigReady();
}

RemoteConfigManagerImpl::RemoteConfigManagerImpl()
    : userDefault(UserDefaultService::shared()), remoteConfig(platform::RemoteConfigClient::shared())
{
    remoteConfig.setMinimumFetchInterval(0);
}

RemoteConfigManagerImpl::~RemoteConfigManagerImpl()
{
    realtimeRegistration_.remove();
}

void RemoteConfigManagerImpl::start()
{
    // If the check fails, nothing is fetched and no listener is added, so the streams keep their
    // initial values.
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

    // During the first launch the fetch above is the only source of values, as no listener is
    // registered.
    if (userDefault.isFirstLaunch().value()) return;

    realtimeRegistration_ = remoteConfig.addOnConfigUpdateListener(
        [activateAndApply](const std::set<std::string>&, std::optional<std::string> error) {
            if (error) return;
            activateAndApply("RC REALTIME");
        });
}

void RemoteConfigManagerImpl::getAllValue()
{
    // Values are published one by one, not as a unit. Onboarding goes out before anything is
    // decoded, so it stays published even if a later value is rejected.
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
    // At this point onboarding and rating have already been published and keep their new values.
    // Only the ads stream, the completion stream and the readiness flag are left untouched.
    if (!ads) {
        platform::Console::print("Error: " + ads.error().description);
        remoteConfig.rejectActivatedValues();
        return;
    }
    adsConfigPublisher.accept(ads.value());
    platform::Console::print("RC 3: " + ads.value().description());

    // Reached only when both JSON values decoded. A later update that succeeds sends true again,
    // and one that fails does not take the flag back.
    didGetAllValuePublisher.accept(true);
    remoteConfigReady() = true;
    platform::Console::print("RC GET ALL VALUE!!!");
}
