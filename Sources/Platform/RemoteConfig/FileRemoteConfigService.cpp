#include "Platform/RemoteConfig/FileRemoteConfigService.h"

#include <sys/stat.h>

#include <QFileSystemWatcher>

#include "Platform/Foundation/FileSystem.h"
#include "Platform/Foundation/MainQueue.h"

namespace platform {

namespace {
// Changes with every write or replacement of the file; empty when there is no file.
std::string stampOf(const std::filesystem::path& file)
{
    struct stat status {};
    if (file.empty() || ::stat(file.c_str(), &status) != 0) return {};
    return std::to_string(status.st_ino) + ":" + std::to_string(status.st_size) + ":" +
           std::to_string(status.st_mtim.tv_sec) + "." + std::to_string(status.st_mtim.tv_nsec);
}
}  // namespace

FileRemoteConfigService::FileRemoteConfigService(std::filesystem::path file, Watch watch, std::string source)
    : RemoteConfigDocumentClient(std::move(source), std::nullopt), file_(std::move(file)), watch_(watch)
{
}

struct FileRemoteConfigService::Watcher : QFileSystemWatcher {};

FileRemoteConfigService::~FileRemoteConfigService() = default;

void FileRemoteConfigService::requestDocument(const std::string&, AnswerHandler answer)
{
    // Read in a task of its own, so that the answer never arrives inside the request.
    MainQueue::main().post([file = file_, lastRead = lastRead_, answer = std::move(answer)] {
        *lastRead = stampOf(file);
        DocumentAnswer result;
        std::string problem;
        if (file.empty()) {
            result.error = "the configuration file is missing";
        } else if (auto text = readFile(file, kMaximumFileBytes, &problem)) {
            result.kind = DocumentAnswer::Kind::Document;
            result.text = std::move(*text);
        } else if (problem.find("larger than") != std::string::npos) {
            result.error = "the configuration file is larger than " + std::to_string(kMaximumFileBytes) + " bytes";
        } else {
            result.error = "cannot read " + file.string() + (problem.empty() ? "" : ": " + problem);
        }
        answer(std::move(result));
    });
}

void FileRemoteConfigService::startUpdates()
{
    if (watch_ == Watch::No || file_.empty()) return;
    watcher_ = std::make_unique<Watcher>();
    QObject::connect(watcher_.get(), &QFileSystemWatcher::fileChanged, watcher_.get(), [this](const QString&) {
        rewatch();
        serviceAnnouncedUpdate();
    });
    QObject::connect(watcher_.get(), &QFileSystemWatcher::directoryChanged, watcher_.get(), [this](const QString&) {
        rewatch();
        serviceAnnouncedUpdate();
    });
    const auto folder = file_.has_parent_path() ? file_.parent_path() : std::filesystem::path(".");
    watcher_->addPath(QString::fromStdString(folder.string()));
    rewatch();
    // Changes count from here on; the file as it is now is the one a fetch reads anyway.
    if (lastRead_->empty()) *lastRead_ = stampOf(file_);
    changeInFlight_ = InFlightInput::addSource(
        [file = file_, lastRead = lastRead_]() -> std::size_t { return stampOf(file) != *lastRead ? 1 : 0; });
}

void FileRemoteConfigService::rewatch()
{
    // A replaced file drops out of the watch list; watch the new one once it is there.
    const auto path = QString::fromStdString(file_.string());
    if (!watcher_->files().contains(path)) {
        std::error_code error;
        if (std::filesystem::exists(file_, error)) watcher_->addPath(path);
    }
}

void FileRemoteConfigService::stopUpdates()
{
    changeInFlight_.remove();
    watcher_.reset();
}

}  // namespace platform
