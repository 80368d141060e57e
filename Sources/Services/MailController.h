#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Desktop/MailComposeViewController.h"

// Owns the platform's mail composer while it is on screen: hands out one composer at a
// time, is its mail delegate, and dismisses it (or lets the completion do so) when the
// user is done. One shared instance for the process (in platform::SharedInstances).
// Main thread only.
class MailController : public platform::MailComposeViewControllerDelegate,
                       public std::enable_shared_from_this<MailController> {
public:
    using CompletionHandler =
        std::function<void(platform::MailComposeViewController& composer, platform::MailComposeResult result,
                           const std::optional<std::string>& error)>;

    [[nodiscard]] static MailController& shared();

    // A new composer with this controller as its mail delegate, or nothing when the
    // desktop cannot send mail: then "mailto:" is opened instead and nothing is kept.
    // Nothing either, with one console line, when an entry of the support address list
    // is not a mail address (platform::isMailAddress): no mail goes to it.
    // A composer still kept is dismissed and forgotten first. `completion`, if given,
    // runs when the user is done and is then responsible for closing the composer.
    [[nodiscard]] std::shared_ptr<platform::MailComposeViewController> compose(CompletionHandler completion = {});

    void mailComposeController(platform::MailComposeViewController& controller, platform::MailComposeResult result,
                               const std::optional<std::string>& error) override;

    // The support address list: the deployment setting "SupportEmail", comma-separated,
    // each entry trimmed of spaces and tabs.
    [[nodiscard]] static std::vector<std::string> supportRecipients();
    // The application's identity, read once per process from the information
    // dictionary: "CFBundleDisplayName", else "CFBundleName", else "Tessarin"; and
    // "CFBundleShortVersionString", else "Unknown Version".
    [[nodiscard]] static const std::string& applicationName();
    [[nodiscard]] static const std::string& applicationVersion();
    // The support mail's subject and plain-text body.
    [[nodiscard]] static std::string supportSubject();
    [[nodiscard]] static std::string supportBody();

    // What runs when the user is done; empty: the composer is only dismissed.
    CompletionHandler completionHandler;
    std::shared_ptr<platform::MailComposeViewController> mailComposeViewController;
};
