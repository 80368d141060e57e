#include "Support/PostgresCluster.h"

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <vector>

#include "Support/FreeLoopbackPort.h"

namespace {
constexpr int kStepMilliseconds = 60'000;

// The unprivileged user a root test runs the server as; nothing when not root.
std::optional<passwd> serverUser()
{
    if (::geteuid() != 0) return std::nullopt;
    const passwd* nobody = ::getpwnam("nobody");
    if (!nobody) return std::nullopt;
    return *nobody;
}

std::string readText(const std::filesystem::path& file)
{
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}
}  // namespace

std::optional<std::filesystem::path> PostgresCluster::programs()
{
    std::error_code error;
    std::vector<std::filesystem::path> found;
    for (const auto& entry : std::filesystem::directory_iterator("/usr/lib/postgresql", error)) {
        if (std::filesystem::exists(entry.path() / "bin/initdb") &&
            std::filesystem::exists(entry.path() / "bin/pg_ctl")) {
            found.push_back(entry.path() / "bin");
        }
    }
    if (found.empty()) return std::nullopt;
    // Versions are whole numbers: the longest name, then the largest, is the newest.
    return *std::max_element(found.begin(), found.end(), [](const auto& a, const auto& b) {
        const auto x = a.parent_path().filename().string();
        const auto y = b.parent_path().filename().string();
        return x.size() != y.size() ? x.size() < y.size() : x < y;
    });
}

PostgresCluster::PostgresCluster(std::string database) : database_(std::move(database))
{
    const auto found = programs();
    if (!found) {
        missing_ = true;
        problem_ = "PostgreSQL is not installed (Debian package postgresql)";
        return;
    }
    programs_ = *found;
    if (const auto user = serverUser()) {
        if (::chown(folder_.path().c_str(), user->pw_uid, user->pw_gid) != 0) {
            problem_ = "cannot hand the cluster's folder to the user nobody";
            return;
        }
    }
    port_ = freeLoopbackPort();
    std::string output;
    const auto data = (folder_ / "data").string();
    if (!run("initdb",
             {"-D", QString::fromStdString(data), "-U", QString::fromStdString(database_), "--auth=trust", "-E", "UTF8",
              "--no-sync"},
             output)) {
        problem_ = "initdb failed: " + output;
        return;
    }
    const auto options = "-p " + std::to_string(port_) + " -k " + folder_.path().string() +
                         " -c listen_addresses=127.0.0.1 -c fsync=off -c full_page_writes=off";
    if (!run("pg_ctl",
             {"-D", QString::fromStdString(data), "-l", QString::fromStdString((folder_ / "log").string()), "-o",
              QString::fromStdString(options), "-w", "-t", "60", "start"},
             output)) {
        problem_ = "the server did not start: " + output + readText(folder_ / "log");
        return;
    }
    running_ = true;
    if (!run("createdb",
             {"-h", "127.0.0.1", "-p", QString::number(port_), "-U", QString::fromStdString(database_),
              QString::fromStdString(database_)},
             output)) {
        problem_ = "createdb failed: " + output;
    }
}

PostgresCluster::~PostgresCluster()
{
    if (!running_) return;
    std::string output;
    (void)run("pg_ctl", {"-D", QString::fromStdString((folder_ / "data").string()), "-m", "fast", "-w", "stop"},
              output);
}

std::string PostgresCluster::url() const
{
    return "postgres://" + database_ + "@127.0.0.1:" + std::to_string(port_) + "/" + database_;
}

bool PostgresCluster::run(const std::string& program, const QStringList& arguments, std::string& output)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setWorkingDirectory(QString::fromStdString(folder_.path().string()));
    if (const auto user = serverUser()) {
        const uid_t uid = user->pw_uid;
        const gid_t gid = user->pw_gid;
        process.setChildProcessModifier([uid, gid] {
            if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0) ::_exit(126);
        });
    }
    process.start(QString::fromStdString((programs_ / program).string()), arguments);
    const bool ended = process.waitForFinished(kStepMilliseconds);
    output = process.readAll().toStdString();
    if (!ended) {
        process.kill();
        process.waitForFinished();
        output += program + " did not finish in time";
        return false;
    }
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}
