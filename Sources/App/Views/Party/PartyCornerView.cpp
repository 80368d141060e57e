#include "App/Views/Party/PartyCornerView.h"

#include "Platform/UI/Core/Screen.h"

namespace {
const platform::Color kPanelColor = platform::Color::white();
const platform::Color kTextColor = platform::Color::hex(0x111111);
constexpr double kWidth = 136;
constexpr double kInset = 8;
constexpr double kCornerRadius = 14;
constexpr double kTitleHeight = 16;
constexpr double kAddressHeight = 30;
constexpr double kPhonesHeight = 16;
constexpr double kGap = 4;
constexpr double kEdgeInset = 12;

double panelHeight()
{
    const double qr = platform::scaled(kWidth) - 2 * kInset;
    return kInset + kTitleHeight + kGap + qr + kGap + kAddressHeight + kGap + kPhonesHeight + kInset;
}

std::shared_ptr<platform::Label> makeLabel(double size, platform::FontWeight weight, int lines)
{
    auto label = std::make_shared<platform::Label>();
    label->setFont(platform::Font::system(size, weight));
    label->setTextColor(kTextColor);
    label->setTextAlignment(platform::TextAlignment::Center);
    label->setNumberOfLines(lines);
    return label;
}
}  // namespace

PartyCornerView::PartyCornerView()
    : titleLabel_(makeLabel(13, platform::FontWeight::Bold, 1)),
      qrCodeView_(std::make_shared<QrCodeView>()),
      addressLabel_(makeLabel(8, platform::FontWeight::Regular, 3)),
      phonesLabel_(makeLabel(12, platform::FontWeight::Semibold, 1))
{
    setBackgroundColor(kPanelColor);
    setCornerRadius(kCornerRadius);
    setUserInteractionEnabled(false);
    setAccessibilityIdentifier("partyCornerView");
    titleLabel_->setText("Scan to join");
    qrCodeView_->setAccessibilityIdentifier("partyQrCode");
    addressLabel_->setAccessibilityIdentifier("partyAddressLabel");
    phonesLabel_->setAccessibilityIdentifier("partyPhonesLabel");
    for (const auto& view :
         {std::static_pointer_cast<platform::View>(titleLabel_), std::static_pointer_cast<platform::View>(qrCodeView_),
          std::static_pointer_cast<platform::View>(addressLabel_),
          std::static_pointer_cast<platform::View>(phonesLabel_)}) {
        addSubview(view);
    }
    setPhones(0);
}

void PartyCornerView::setAddress(const std::string& address, std::optional<platform::QrCode> code)
{
    // Without its scheme the address still opens in a phone's browser, in fewer lines.
    const std::string scheme = "http://";
    addressLabel_->setText(address.rfind(scheme, 0) == 0 ? address.substr(scheme.size()) : address);
    qrCodeView_->setCode(std::move(code));
}

void PartyCornerView::setPhones(std::size_t phones)
{
    phonesLabel_->setText(phones == 0   ? std::string("No phones yet")
                          : phones == 1 ? std::string("1 phone")
                                        : std::to_string(phones) + " phones");
}

platform::Rect PartyCornerView::frameIn(const platform::Rect& bounds, const platform::EdgeInsets& margins)
{
    const double width = platform::scaled(kWidth);
    return {bounds.x() + bounds.width() - kEdgeInset - width, bounds.y() + margins.top + kEdgeInset, width,
            panelHeight()};
}

void PartyCornerView::layoutSubviews()
{
    const double width = bounds().width() - 2 * kInset;
    double y = kInset;
    titleLabel_->setFrame({kInset, y, width, kTitleHeight});
    y += kTitleHeight + kGap;
    qrCodeView_->setFrame({kInset, y, width, width});
    y += width + kGap;
    addressLabel_->setFrame({kInset, y, width, kAddressHeight});
    y += kAddressHeight + kGap;
    phonesLabel_->setFrame({kInset, y, width, kPhonesHeight});
}
