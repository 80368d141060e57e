#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// What the platform services that would leave the process received while they record
// instead (automation mode and the tour): each service appends here, oldest first, and
// the automation driver's `platform` command reports it. Main thread only.
class RecordingServices {
public:
    struct Mail {
        std::vector<std::string> recipients;
        std::string subject;
        std::string body;
    };

    // Kept in SharedInstances: its test hook forgets what was recorded and turns
    // recording off.
    [[nodiscard]] static RecordingServices& shared();

    // Whether the services record instead of reaching outside (set by the host for
    // `--automation` and `--tour`).
    [[nodiscard]] bool isRecording() const { return recording_; }
    void setRecording(bool recording) { recording_ = recording; }

    // Texts the speech synthesizer was asked to say, and how often it was stopped.
    std::vector<std::string> spoken;
    int speechStops = 0;
    // Addresses handed to the system or the in-app browser.
    std::vector<std::string> openedUrls;
    // Texts given to the share sheet (`shared` in the driver's answer).
    std::vector<std::string> sharedTexts;
    std::vector<Mail> mail;
    int reviewRequests = 0;
    // Each change of the application icon: the alternate icon's name, nothing for the
    // primary icon.
    std::vector<std::optional<std::string>> alternateIcon;
    // Each ad put on screen (interstitials, app-open ads, banners), oldest first.
    struct AdPresentation {
        std::string format;                 // "banner", "interstitial", "app_open"
        std::string unit;                   // the ad unit id
        std::string creative;               // the creative's id
        std::int64_t timeMilliseconds = 0;  // wall clock of the main queue, since 1970
    };
    std::vector<AdPresentation> adsPresented;
    // The title of each file dialog asked for (`file_dialogs` in the driver's answer).
    std::vector<std::string> fileDialogs;

    // The answer fields of the automation driver's `platform` command.
    [[nodiscard]] nlohmann::json toJson() const;

    // Forgets everything recorded; the recording switch stays.
    void clear();

private:
    bool recording_ = false;
};

}  // namespace platform
