#include "Platform/Desktop/UrlOpener.h"

#include <QDesktopServices>
#include <QString>
#include <QUrl>

#include "Platform/Foundation/MainQueue.h"
#include "Platform/Foundation/RecordingServices.h"
#include "Platform/Foundation/SharedInstances.h"

namespace platform {

namespace {
bool openWithDesktop(const std::string& url)
{
    const QUrl parsed(QString::fromStdString(url), QUrl::StrictMode);
    return parsed.isValid() && QDesktopServices::openUrl(parsed);
}
}  // namespace

UrlOpener& UrlOpener::shared()
{
    return SharedInstances::get<UrlOpener>([] { return std::shared_ptr<UrlOpener>(new UrlOpener()); });
}

UrlOpener::UrlOpener() : handler_(openWithDesktop) {}

void UrlOpener::setHandler(Handler handler)
{
    handler_ = handler ? std::move(handler) : Handler(openWithDesktop);
}

void UrlOpener::open(const std::string& url, std::function<void(bool opened)> completion)
{
    bool opened = false;
    if (!url.empty()) {
        if (RecordingServices::shared().isRecording()) {
            RecordingServices::shared().openedUrls.push_back(url);
            opened = true;
        } else {
            opened = handler_(url);
        }
    }
    if (completion) MainQueue::main().post([completion = std::move(completion), opened] { completion(opened); });
}

}  // namespace platform
