#include "Services/MailController.h"

#include <algorithm>

#include "Platform/Desktop/UrlOpener.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/Console.h"
#include "Platform/Foundation/DeploymentSettings.h"
#include "Platform/Foundation/MailtoUrl.h"
#include "Platform/Foundation/SharedInstances.h"

namespace {
struct Identity {
    std::string name;
    std::string version;
};

// Read once per process (a shared instance, so the test hook forgets it too).
const Identity& readIdentity()
{
    return platform::SharedInstances::get<Identity>([] {
        const auto& bundle = platform::Bundle::main();
        // A fallback applies only when the entry is absent; an entry that is present but empty is
        // used as it stands. Both name entries are looked up each time, since the inner value_or
        // is evaluated as an argument.
        std::string name =
            bundle.infoString("CFBundleDisplayName").value_or(bundle.infoString("CFBundleName").value_or("Tessarin"));
        return std::make_shared<Identity>(
            Identity{std::move(name), bundle.infoString("CFBundleShortVersionString").value_or("Unknown Version")});
    });
}

std::string trimmed(const std::string& text)
{
    // Strips spaces and tabs only; line breaks stay. For " ab\t" first is 1 and last is 2, so
    // substr(1, 2) gives "ab". Text made only of blanks has no first and returns empty.
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}
}  // namespace

MailController& MailController::shared()
{
    return platform::SharedInstances::get<MailController>([] { return std::make_shared<MailController>(); });
}

std::shared_ptr<platform::MailComposeViewController> MailController::compose(CompletionHandler completion)
{
    const auto recipients = supportRecipients();
    if (!std::all_of(recipients.begin(), recipients.end(),
                     [](const auto& one) { return platform::isMailAddress(one); })) {
        platform::Console::print(
            "MailController: the support address (deployment setting \"SupportEmail\") is not a mail address, so "
            "no mail is composed");
        return nullptr;
    }
    if (!platform::MailComposeViewController::canSendMail()) {
        platform::UrlOpener::shared().open("mailto:");
        return nullptr;
    }
    if (mailComposeViewController) {
        mailComposeViewController->dismiss(platform::Animated::Yes);
        mailComposeViewController.reset();
        completionHandler = nullptr;
    }
    completionHandler = std::move(completion);
    auto composer = std::make_shared<platform::MailComposeViewController>();
    composer->mailComposeDelegate = weak_from_this();
    mailComposeViewController = composer;
    return composer;
}

void MailController::mailComposeController(platform::MailComposeViewController& controller,
                                           platform::MailComposeResult result, const std::optional<std::string>& error)
{
    // A composer handed out before the one remembered now is only closed.
    if (&controller != mailComposeViewController.get()) {
        controller.dismiss(platform::Animated::Yes);
        return;
    }
    // Kept alive until the end of this call, whatever the completion does.
    const auto composer = std::move(mailComposeViewController);
    // Both members are emptied before the completion runs, so it may call compose() again: the new
    // composer and handler are then stored without being wiped when this call returns.
    auto completion = std::move(completionHandler);
    mailComposeViewController = nullptr;
    completionHandler = nullptr;
    if (completion) {
        completion(controller, result, error);
    } else {
        controller.dismiss(platform::Animated::Yes);
    }
}

std::vector<std::string> MailController::supportRecipients()
{
    std::vector<std::string> recipients;
    const std::string setting = platform::DeploymentSettings::string("SupportEmail", "");
    std::size_t start = 0;
    // The bound is inclusive because a trailing comma moves start to size(), where substr is still
    // valid and gives an empty piece. "a, b,," yields "a" and "b": pieces are trimmed and empty
    // ones skipped.
    while (start <= setting.size()) {
        const auto comma = setting.find(',', start);
        const auto one = trimmed(setting.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (!one.empty()) recipients.push_back(one);
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return recipients;
}

const std::string& MailController::applicationName()
{
    return readIdentity().name;
}

const std::string& MailController::applicationVersion()
{
    return readIdentity().version;
}

std::string MailController::supportSubject()
{
    return "Request support on " + applicationName();
}

std::string MailController::supportBody()
{
    return "\n---\nApp Name: " + applicationName() + "\nVersion: " + applicationVersion();
}
