#pragma once

#include <QProcess>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "Support/TemporaryDirectory.h"

// A PostgreSQL cluster of the test's own: made by initdb in a temporary folder, served on
// 127.0.0.1 at a free port (and a socket in that folder), with one database and a user
// of that name who logs in without a password; stopped and removed when it goes. The
// server refuses to run as root, so a root test runs it as the unprivileged `nobody`,
// which owns the folder.
class PostgresCluster {
public:
    // Starts the cluster; `problem()` says why when it could not.
    explicit PostgresCluster(std::string database);
    ~PostgresCluster();
    PostgresCluster(const PostgresCluster&) = delete;
    PostgresCluster& operator=(const PostgresCluster&) = delete;

    // Why the cluster is not running: PostgreSQL is not installed, or it failed to start
    // (with its log). Nothing while it runs.
    [[nodiscard]] const std::optional<std::string>& problem() const { return problem_; }
    // Whether the problem is only that PostgreSQL is not installed here.
    [[nodiscard]] bool missing() const { return missing_; }

    [[nodiscard]] std::uint16_t port() const { return port_; }
    // "postgres://DATABASE@127.0.0.1:PORT/DATABASE".
    [[nodiscard]] std::string url() const;

    // The server programs of the newest PostgreSQL installed the Debian way
    // (/usr/lib/postgresql/VERSION/bin), if any.
    [[nodiscard]] static std::optional<std::filesystem::path> programs();

private:
    // Runs `program` of the server's programs with `arguments`, as the cluster's user;
    // answers whether it exited 0, with what it printed in `output`.
    bool run(const std::string& program, const QStringList& arguments, std::string& output);

    std::string database_;
    TemporaryDirectory folder_;
    std::filesystem::path programs_;
    std::uint16_t port_ = 0;
    bool running_ = false;
    bool missing_ = false;
    std::optional<std::string> problem_;
};
