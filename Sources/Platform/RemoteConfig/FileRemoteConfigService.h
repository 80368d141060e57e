#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "Platform/Foundation/InFlightInput.h"

#include "Platform/RemoteConfig/RemoteConfigDocumentClient.h"

namespace platform {

// A remote configuration service that is one JSON file on this machine: the bundled
// default, or a file named by a `file://` address. Every fetch reads the file again, so
// the expiration only holds within one process and nothing is cached on disk.
//
// With `Watch::Yes`, while listeners are registered, changes of the file on disk are the
// real-time updates. The file and its folder are both watched, since editors and atomic
// writers replace the file rather than write into it. While watched, a file that changed
// on disk since it was last read counts as input in flight.
class FileRemoteConfigService final : public RemoteConfigDocumentClient {
public:
    enum class Watch { No, Yes };

    // Files above this size fail the fetch.
    static constexpr std::size_t kMaximumFileBytes = 1024 * 1024;

    // `file` empty: every fetch fails saying that `source` is missing.
    FileRemoteConfigService(std::filesystem::path file, Watch watch, std::string source);
    ~FileRemoteConfigService() override;

private:
    void requestDocument(const std::string& validator, AnswerHandler answer) override;
    void startUpdates() override;
    void stopUpdates() override;
    void rewatch();

    // The desktop's notice of changes to the file and its folder.
    struct Watcher;

    std::filesystem::path file_;
    Watch watch_;
    std::unique_ptr<Watcher> watcher_;
    // What the file was (inode, size, modification time) when it was last read; shared
    // with the read tasks, which may outlive the service.
    std::shared_ptr<std::string> lastRead_ = std::make_shared<std::string>();
    InFlightInput::Source changeInFlight_;
};

}  // namespace platform
