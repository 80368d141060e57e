#include "Platform/Foundation/RecordingServices.h"

#include "Platform/Foundation/SharedInstances.h"

namespace platform {

RecordingServices& RecordingServices::shared()
{
    return SharedInstances::get<RecordingServices>([] { return std::make_shared<RecordingServices>(); });
}

nlohmann::json RecordingServices::toJson() const
{
    nlohmann::json mails = nlohmann::json::array();
    for (const Mail& one : mail) {
        mails.push_back({{"recipients", one.recipients}, {"subject", one.subject}, {"body", one.body}});
    }
    nlohmann::json icons = nlohmann::json::array();
    for (const auto& icon : alternateIcon) icons.push_back(icon ? nlohmann::json(*icon) : nlohmann::json());
    nlohmann::json ads = nlohmann::json::array();
    for (const auto& ad : adsPresented) {
        ads.push_back(
            {{"format", ad.format}, {"unit", ad.unit}, {"creative", ad.creative}, {"time", ad.timeMilliseconds}});
    }
    return {{"spoken", spoken},
            {"speech_stops", speechStops},
            {"opened_urls", openedUrls},
            {"shared", sharedTexts},
            {"mail", mails},
            {"review_requests", reviewRequests},
            {"alternate_icon", icons},
            {"ads_presented", ads},
            {"file_dialogs", fileDialogs}};
}

void RecordingServices::clear()
{
    spoken.clear();
    speechStops = 0;
    openedUrls.clear();
    sharedTexts.clear();
    mail.clear();
    reviewRequests = 0;
    alternateIcon.clear();
    adsPresented.clear();
    fileDialogs.clear();
}

}  // namespace platform
