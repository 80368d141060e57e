#pragma once

#include <QProcess>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

// The feature-flag server (the npm package unleash-server that Scripts/install-dependencies
// installs into TestServers/) as a child process on 127.0.0.1 at a free port, on the
// database at `databaseUrl`, with one admin token and one frontend token of the
// "development" environment. Stopped when it goes.
class UnleashServer {
public:
    static constexpr const char* kAdminToken = "*:*.zarvish-test-admin-token";
    static constexpr const char* kFrontendToken = "default:development.zarvish-test-frontend-token";

    struct Answer {
        int status = 0;  // 0: no answer
        nlohmann::json body;
    };

    // Starts the server and waits until it serves; `problem()` says why when it could not.
    explicit UnleashServer(const std::string& databaseUrl);
    ~UnleashServer();
    UnleashServer(const UnleashServer&) = delete;
    UnleashServer& operator=(const UnleashServer&) = delete;

    // Why the server is not running: Node or the package is missing, or it failed to start
    // (with what it printed). Nothing while it runs.
    [[nodiscard]] const std::optional<std::string>& problem() const { return problem_; }
    // Whether the problem is only that Node 20 or the package is not installed here.
    [[nodiscard]] bool missing() const { return missing_; }

    // Why the server cannot run here (Node 20 or the package is missing); nothing when it can.
    [[nodiscard]] static std::optional<std::string> unavailable();

    // The frontend API the game is pointed at.
    [[nodiscard]] std::string frontendUrl() const;

    // One call of the admin API (`path` from "/api/admin/..."), with the admin token;
    // waits for the answer, at most 30 s.
    Answer admin(const std::string& method, const std::string& path, const nlohmann::json& body = nullptr);
    // The frontend API's answer for `token`, as the game would get it.
    Answer frontend(const std::string& token = kFrontendToken);

    // Makes toggle `name` in the default project, on in "development" for everyone, its
    // variant carrying `payload` ({"type": ..., "value": ...}); answers whether every
    // call succeeded.
    bool createToggle(const std::string& name, const nlohmann::json& payload);
    // Gives toggle `name` a new variant payload.
    bool setPayload(const std::string& name, const nlohmann::json& payload);
    // Turns toggle `name` on or off in "development".
    bool setEnabled(const std::string& name, bool enabled);

private:
    Answer call(const std::string& method, const std::string& path, const std::string& token,
                const nlohmann::json& body);
    [[nodiscard]] nlohmann::json strategy(const std::string& name, const nlohmann::json& payload) const;

    QProcess process_;
    std::uint16_t port_ = 0;
    bool missing_ = false;
    std::optional<std::string> problem_;
};
