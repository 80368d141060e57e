#include "Platform/Services/FileRemoteConfigService.h"

#include <QFileSystemWatcher>

#include "Platform/Foundation/FileSystem.h"
#include "Platform/Foundation/MainQueue.h"

namespace platform {

FileRemoteConfigService::FileRemoteConfigService(std::filesystem::path file, Watch watch, std::string source)
    : RemoteConfigDocumentClient(std::move(source), std::nullopt), file_(std::move(file)), watch_(watch) {}

FileRemoteConfigService::~FileRemoteConfigService() = default;

void FileRemoteConfigService::requestDocument(const std::string&, AnswerHandler answer) {
    // Read in a task of its own, so that the answer never arrives inside the request.
    MainQueue::main().post([file = file_, answer = std::move(answer)] {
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

void FileRemoteConfigService::startUpdates() {
    if (watch_ == Watch::No || file_.empty()) return;
    watcher_ = std::make_unique<QFileSystemWatcher>();
    QObject::connect(watcher_.get(), &QFileSystemWatcher::fileChanged, watcher_.get(),
                     [this](const QString&) {
                         rewatch();
                         serviceAnnouncedUpdate();
                     });
    QObject::connect(watcher_.get(), &QFileSystemWatcher::directoryChanged, watcher_.get(),
                     [this](const QString&) {
                         rewatch();
                         serviceAnnouncedUpdate();
                     });
    const auto folder = file_.has_parent_path() ? file_.parent_path() : std::filesystem::path(".");
    watcher_->addPath(QString::fromStdString(folder.string()));
    rewatch();
}

void FileRemoteConfigService::rewatch() {
    // A replaced file drops out of the watch list; watch the new one once it is there.
    const auto path = QString::fromStdString(file_.string());
    if (!watcher_->files().contains(path)) {
        std::error_code error;
        if (std::filesystem::exists(file_, error)) watcher_->addPath(path);
    }
}

void FileRemoteConfigService::stopUpdates() {
    watcher_.reset();
}

}  // namespace platform
