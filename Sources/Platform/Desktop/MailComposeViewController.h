#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Platform/UI/Screens/SheetViewController.h"

namespace platform {

class Button;
class Label;
class MailComposeViewController;

// How the user left the composer.
enum class MailComposeResult { Cancelled, Saved, Sent, Failed };

// Told when the user is done with a composer; it is then responsible for dismissing it.
class MailComposeViewControllerDelegate {
public:
    virtual ~MailComposeViewControllerDelegate() = default;
    // On the main queue, once per composer. `error` says why a hand-off failed.
    virtual void mailComposeController(MailComposeViewController& controller, MailComposeResult result,
                                       const std::optional<std::string>& error) = 0;
};

// The desktop's mail composer: a sheet of our own over the current screen that shows
// the message as it will go out (recipients, subject, plain-text body) with "Cancel"
// (result Cancelled; Escape too) and "Open in Mail", which hands everything to the desktop's mail
// program as one "mailto:" address (mailtoUrl, RFC 6068) and reports Sent, or Failed
// when no program took it. The mail program sends it; nothing is sent from here.
//
// While RecordingServices records (automation mode and the tour) "Open in Mail" appends
// the message to RecordingServices::mail instead and reports Sent.
//
// Fill it in before presenting it. Without a delegate the composer dismisses itself
// when the user is done. Main thread only.
class MailComposeViewController : public SheetViewController {
public:
    // Answers whether a mail program is there to hand messages to.
    using MailHandlerProbe = std::function<bool()>;

    MailComposeViewController();
    ~MailComposeViewController() override;

    [[nodiscard]] std::string typeName() const override { return "MailComposeViewController"; }

    // Whether the desktop can take a message: a program is registered for "mailto:"
    // (MailHandlerLookup; false until the desktop has answered), or the platform
    // services record. Never waits.
    [[nodiscard]] static bool canSendMail();
    // Replaces the question canSendMail asks of the desktop until
    // SharedInstances::resetForTesting(); an empty probe restores it. Test hook.
    static void setMailHandlerProbeForTesting(MailHandlerProbe probe);

    // Observed weakly.
    std::weak_ptr<MailComposeViewControllerDelegate> mailComposeDelegate;

    // Keeps the entries that are mail addresses (isMailAddress), in order.
    void setToRecipients(std::vector<std::string> recipients);
    // One header field: control characters, line breaks among them, become spaces
    // (headerFieldText).
    void setSubject(std::string subject);
    // `isHTML` false: the body is plain text, each "\n" a line break. An HTML body is
    // shown and handed on as its source text.
    void setMessageBody(std::string body, bool isHTML);

    [[nodiscard]] const std::vector<std::string>& toRecipients() const { return recipients_; }
    [[nodiscard]] const std::string& subject() const { return subject_; }
    [[nodiscard]] const std::string& messageBody() const { return body_; }
    // The address "Open in Mail" hands to the mail program.
    [[nodiscard]] std::string mailtoAddress() const;

protected:
    void buildSheet(View& sheet) override;
    [[nodiscard]] Button* cancelButton() const override { return cancelButton_.get(); }
    double layoutSheet(double width) override;

private:
    void openInMail();
    void finish(MailComposeResult result, std::optional<std::string> error);
    void updateTexts();

    std::vector<std::string> recipients_;
    std::string subject_;
    std::string body_;
    bool finished_ = false;

    std::shared_ptr<Label> titleLabel_;
    std::shared_ptr<Button> cancelButton_;
    std::shared_ptr<Label> toLabel_;
    std::shared_ptr<Label> subjectLabel_;
    std::shared_ptr<Label> bodyLabel_;
    std::vector<std::shared_ptr<View>> separators_;
    std::shared_ptr<Button> openButton_;
};

}  // namespace platform
