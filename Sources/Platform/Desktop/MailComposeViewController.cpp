#include "Platform/Desktop/MailComposeViewController.h"

#include "Platform/Desktop/MailHandlerLookup.h"
#include "Platform/Desktop/UrlOpener.h"
#include "Platform/Foundation/MailtoUrl.h"
#include "Platform/Foundation/MainQueue.h"
#include "Platform/Foundation/RecordingServices.h"
#include "Platform/Foundation/SharedInstances.h"
#include "Platform/UI/Controls/Button.h"
#include "Platform/UI/Controls/Label.h"

namespace platform {

namespace {
const Color kTextColor = Color::white();
const Color kFieldNameColor = Color::hex(0x8E8E93);
const Color kActionColor = Color::hex(0x0A84FF);
const Color kSeparatorColor = Color::hex(0x545458, 0.6);
constexpr double kInset = 16;
constexpr double kBarHeight = 52;
constexpr double kFieldHeight = 44;
constexpr double kBodyGap = 12;
constexpr double kButtonHeight = 50;
constexpr double kSheetTopGap = 40;
constexpr int kMostBodyLines = 14;

MailComposeViewController::MailHandlerProbe desktopProbe()
{
    return [] { return MailHandlerLookup::shared().answer() == MailHandlerLookup::Answer::Found; };
}

// The probe in use: a shared instance, so that the test hook puts the desktop's back.
struct InstalledProbe {
    MailComposeViewController::MailHandlerProbe probe = desktopProbe();
};

MailComposeViewController::MailHandlerProbe& probe()
{
    return SharedInstances::get<InstalledProbe>([] { return std::make_shared<InstalledProbe>(); }).probe;
}

std::string joined(const std::vector<std::string>& items)
{
    std::string text;
    for (const auto& item : items) {
        if (!text.empty()) text += ", ";
        text += item;
    }
    return text;
}
}  // namespace

MailComposeViewController::MailComposeViewController() : SheetViewController("mailComposeSheet", kSheetTopGap) {}

MailComposeViewController::~MailComposeViewController()
{
    // The view may outlive this screen (a transition still holds it); its hooks must not.
    if (cancelButton_) cancelButton_->onTouchUpInside = nullptr;
    if (openButton_) openButton_->onTouchUpInside = nullptr;
}

bool MailComposeViewController::canSendMail()
{
    if (RecordingServices::shared().isRecording()) return true;
    return probe()();
}

void MailComposeViewController::setMailHandlerProbeForTesting(MailHandlerProbe handlerProbe)
{
    probe() = handlerProbe ? std::move(handlerProbe) : desktopProbe();
}

void MailComposeViewController::setToRecipients(std::vector<std::string> recipients)
{
    std::erase_if(recipients, [](const std::string& recipient) { return !isMailAddress(recipient); });
    recipients_ = std::move(recipients);
    updateTexts();
}

void MailComposeViewController::setSubject(std::string subject)
{
    subject_ = headerFieldText(subject);
    updateTexts();
}

void MailComposeViewController::setMessageBody(std::string body, bool /*isHTML*/)
{
    body_ = std::move(body);
    updateTexts();
}

std::string MailComposeViewController::mailtoAddress() const
{
    return mailtoUrl(recipients_, subject_, body_);
}

void MailComposeViewController::buildSheet(View& sheet)
{
    titleLabel_ = std::make_shared<Label>("New Message");
    titleLabel_->setFont(Font::system(17, FontWeight::Semibold));
    titleLabel_->setTextColor(kTextColor);
    titleLabel_->setTextAlignment(TextAlignment::Center);
    sheet.addSubview(titleLabel_);

    cancelButton_ = std::make_shared<Button>();
    cancelButton_->setTitle("Cancel");
    cancelButton_->setTitleColor(kActionColor);
    cancelButton_->setTitleColor(kActionColor.withAlpha(0.5), ControlState::Highlighted);
    cancelButton_->setTitleFont(Font::system(17));
    cancelButton_->setAccessibilityIdentifier("mailCancelButton");
    cancelButton_->onTouchUpInside = [this] { finish(MailComposeResult::Cancelled, std::nullopt); };
    sheet.addSubview(cancelButton_);

    toLabel_ = std::make_shared<Label>();
    toLabel_->setAccessibilityIdentifier("mailRecipientsLabel");
    subjectLabel_ = std::make_shared<Label>();
    subjectLabel_->setAccessibilityIdentifier("mailSubjectLabel");
    for (const auto& label : {toLabel_, subjectLabel_}) {
        label->setFont(Font::system(15));
        label->setTextColor(kTextColor);
        sheet.addSubview(label);
    }
    bodyLabel_ = std::make_shared<Label>();
    bodyLabel_->setFont(Font::system(15));
    bodyLabel_->setTextColor(kTextColor);
    bodyLabel_->setNumberOfLines(kMostBodyLines);
    bodyLabel_->setAccessibilityIdentifier("mailBodyLabel");
    sheet.addSubview(bodyLabel_);
    for (int index = 0; index < 3; ++index) {
        auto separator = std::make_shared<View>();
        separator->setBackgroundColor(kSeparatorColor);
        sheet.addSubview(separator);
        separators_.push_back(std::move(separator));
    }

    openButton_ = std::make_shared<Button>();
    openButton_->setTitle("Open in Mail");
    openButton_->setTitleColor(kTextColor);
    openButton_->setTitleFont(Font::system(17, FontWeight::Semibold));
    openButton_->setBackgroundColor(kActionColor);
    openButton_->setCornerRadius(12);
    openButton_->setAccessibilityIdentifier("mailOpenButton");
    openButton_->onTouchUpInside = [this] { openInMail(); };
    sheet.addSubview(openButton_);

    updateTexts();
}

void MailComposeViewController::updateTexts()
{
    if (!toLabel_) return;
    toLabel_->setText("To: " + joined(recipients_));
    subjectLabel_->setText("Subject: " + subject_);
    bodyLabel_->setText(body_);
    if (auto* root = viewIfLoaded()) root->setNeedsLayout();
}

double MailComposeViewController::layoutSheet(double width)
{
    const double textWidth = width - 2 * kInset;

    double y = 0;
    cancelButton_->setFrame({kInset - 8, y, 80, kBarHeight});
    titleLabel_->setFrame({width / 2 - 80, y, 160, kBarHeight});
    y += kBarHeight;
    separators_[0]->setFrame({0, y - 0.5, width, 0.5});
    toLabel_->setFrame({kInset, y, textWidth, kFieldHeight});
    y += kFieldHeight;
    separators_[1]->setFrame({kInset, y - 0.5, width - kInset, 0.5});
    subjectLabel_->setFrame({kInset, y, textWidth, kFieldHeight});
    y += kFieldHeight;
    separators_[2]->setFrame({kInset, y - 0.5, width - kInset, 0.5});
    y += kBodyGap;
    const double bodyHeight = body_.empty() ? 0 : bodyLabel_->sizeThatFits(textWidth).height;
    bodyLabel_->setFrame({kInset, y, textWidth, bodyHeight});
    y += bodyHeight + 2 * kBodyGap;
    openButton_->setFrame({kInset, y, textWidth, kButtonHeight});
    return y + kButtonHeight + kInset;
}

void MailComposeViewController::openInMail()
{
    if (finished_) return;
    auto& recording = RecordingServices::shared();
    if (recording.isRecording()) {
        recording.mail.push_back({recipients_, subject_, body_});
        finish(MailComposeResult::Sent, std::nullopt);
        return;
    }
    finished_ = true;  // no second hand-off while the first is on its way
    const std::weak_ptr<ViewController> weak = shared_from_this();
    UrlOpener::shared().open(mailtoAddress(), [weak](bool opened) {
        auto self = std::static_pointer_cast<MailComposeViewController>(weak.lock());
        if (!self) return;
        self->finished_ = false;
        if (opened) {
            self->finish(MailComposeResult::Sent, std::nullopt);
        } else {
            self->finish(MailComposeResult::Failed, "No mail program took the message.");
        }
    });
}

void MailComposeViewController::finish(MailComposeResult result, std::optional<std::string> error)
{
    if (finished_) return;
    finished_ = true;
    if (auto delegate = mailComposeDelegate.lock()) {
        delegate->mailComposeController(*this, result, error);
    } else {
        dismiss(Animated::Yes);
    }
}

}  // namespace platform
