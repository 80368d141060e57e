#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The outcome of the protection check: a pass, or a failure with a reason that can be
// shown to the user as it is.
struct ProtectionResult {
    bool passed = true;
    std::string reason;

    [[nodiscard]] static ProtectionResult pass() { return {}; }
    [[nodiscard]] static ProtectionResult fail(std::string reason) { return {false, std::move(reason)}; }
    explicit operator bool() const { return passed; }
};

// The check against interception of the remote configuration's traffic. It fails when
// the address (deployment setting "RemoteConfigURL") is plain http to a host other than
// this machine's loopback, or when the environment routes that address through a proxy
// (http_proxy / https_proxy / all_proxy, either case, minus no_proxy). The bundled service
// (no address) and `file://` addresses pass. Never touches the network.
class ProtectionCheck {
public:
    // Looks up an environment variable; nothing when it is unset.
    using Environment = std::function<std::optional<std::string>(std::string_view name)>;

    // Checks the deployment's address against the process's environment.
    [[nodiscard]] static ProtectionResult run();

    // Checks `address` against `environment`.
    [[nodiscard]] static ProtectionResult check(std::string_view address, const Environment& environment);

    // The process's own environment.
    [[nodiscard]] static Environment processEnvironment();
};

}  // namespace platform
