#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/DeploymentSettings.h"
#include "Platform/RemoteConfig/ProtectionCheck.h"

using platform::ProtectionCheck;

namespace {
ProtectionCheck::Environment environmentOf(std::map<std::string, std::string> variables)
{
    return [variables = std::move(variables)](std::string_view name) -> std::optional<std::string> {
        const auto found = variables.find(std::string(name));
        if (found == variables.end()) return std::nullopt;
        return found->second;
    };
}
}  // namespace

TEST(ProtectionCheckTests, JudgesTheAddressAndTheProxyEnvironment)
{
    struct Case {
        std::string address;
        std::map<std::string, std::string> environment;
        bool passes;
        std::string reasonContains;
    };
    const std::vector<Case> cases = {
        // The bundled service and files never meet the network.
        {"", {}, true, ""},
        {"", {{"all_proxy", "http://proxy:3128"}}, true, ""},
        {"file:///home/me/config.json", {}, true, ""},
        {"file:///home/me/config.json", {{"http_proxy", "http://proxy:3128"}}, true, ""},
        // Plain http only to this machine.
        {"http://example.org/config", {}, false, "example.org"},
        {"http://10.0.0.7:8080/config", {}, false, "10.0.0.7"},
        {"http://127.0.0.1:8080/config", {}, true, ""},
        {"http://127.45.6.7/config", {}, true, ""},
        {"http://[::1]:9000/config", {}, true, ""},
        {"http://localhost:9000/config", {}, true, ""},
        {"http://LOCALHOST/config", {}, true, ""},
        {"http://localhost.example.org/config", {}, false, "localhost.example.org"},
        {"http://128.0.0.1/config", {}, false, "128.0.0.1"},
        {"https://config.example.org/values", {}, true, ""},
        // Unusable addresses.
        {"ftp://example.org/config", {}, false, "ftp"},
        {"not a url at all", {}, false, "not a valid address"},
        {"https:///nohost", {}, false, "no host"},
        // A proxy for the address's scheme, or for all schemes, fails the check.
        {"https://config.example.org/", {{"https_proxy", "http://user:secret@proxy:3128"}}, false, "https_proxy"},
        {"https://config.example.org/", {{"HTTPS_PROXY", "http://proxy:3128"}}, false, "HTTPS_PROXY"},
        {"https://config.example.org/", {{"all_proxy", "socks5://proxy:1080"}}, false, "all_proxy"},
        {"https://config.example.org/", {{"ALL_PROXY", "socks5://proxy:1080"}}, false, "ALL_PROXY"},
        {"https://config.example.org/", {{"http_proxy", "http://proxy:3128"}}, true, ""},
        {"https://config.example.org/", {{"https_proxy", ""}}, true, ""},
        {"http://127.0.0.1:8080/", {{"HTTP_PROXY", "http://proxy:3128"}}, false, "HTTP_PROXY"},
        {"http://127.0.0.1:8080/", {{"https_proxy", "http://proxy:3128"}}, true, ""},
        // no_proxy exempts matching hosts.
        {"https://config.example.org/", {{"https_proxy", "p:1"}, {"no_proxy", "example.org"}}, true, ""},
        {"https://config.example.org/", {{"https_proxy", "p:1"}, {"no_proxy", ".example.org"}}, true, ""},
        {"https://config.example.org/", {{"https_proxy", "p:1"}, {"NO_PROXY", "other.org, *.example.org"}}, true, ""},
        {"https://config.example.org/", {{"https_proxy", "p:1"}, {"no_proxy", "*"}}, true, ""},
        {"https://config.example.org/", {{"https_proxy", "p:1"}, {"no_proxy", "ample.org"}}, false, "https_proxy"},
        {"https://config.example.org/", {{"https_proxy", "p:1"}, {"no_proxy", "example.org:8443"}}, false, ""},
        {"https://config.example.org:8443/", {{"https_proxy", "p:1"}, {"no_proxy", "example.org:8443"}}, true, ""},
        {"http://127.0.0.1/", {{"http_proxy", "p:1"}, {"no_proxy", "localhost,127.0.0.1"}}, true, ""},
        {"http://127.0.0.9/", {{"http_proxy", "p:1"}, {"no_proxy", "127.0.0.0/8"}}, true, ""},
        {"http://[::1]:9000/", {{"http_proxy", "p:1"}, {"no_proxy", "[::1]"}}, true, ""},
        {"http://[::1]:9000/", {{"http_proxy", "p:1"}, {"no_proxy", "localhost"}}, false, "http_proxy"},
    };
    for (const auto& testCase : cases) {
        const auto result = ProtectionCheck::check(testCase.address, environmentOf(testCase.environment));
        EXPECT_EQ(result.passed, testCase.passes) << testCase.address << " / " << result.reason;
        EXPECT_EQ(result.reason.empty(), testCase.passes) << testCase.address;
        EXPECT_NE(result.reason.find(testCase.reasonContains), std::string::npos)
            << testCase.address << ": " << result.reason;
        EXPECT_EQ(result.reason.find("secret"), std::string::npos) << "a proxy's credentials must not be shown";
    }
}

TEST(ProtectionCheckTests, RunReadsTheDeploymentAddress)
{
    const platform::Bundle empty("/nonexistent-bundle");
    platform::DeploymentSettings::load(empty, {{"RemoteConfigURL", "http://example.org/config"}});
    EXPECT_FALSE(ProtectionCheck::run());
    platform::DeploymentSettings::load(empty, {{"RemoteConfigURL", ""}});
    EXPECT_TRUE(ProtectionCheck::run());
    platform::DeploymentSettings::load(platform::Bundle::main());
}
