#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include "App/Views/Party/QrCodeView.h"
#include "Platform/UI/Controls/Label.h"
#include "Platform/UI/Core/View.h"

// The corner of the screen while phones may join: "Scan to join", the QR code of the
// address, the address itself and the number of phones joined. It takes no touches, so
// the screen below it goes on working.
class PartyCornerView final : public platform::View {
public:
    PartyCornerView();

    [[nodiscard]] std::string typeName() const override { return "PartyCornerView"; }

    // The address and its QR code (none when it could not be encoded).
    void setAddress(const std::string& address, std::optional<platform::QrCode> code);
    void setPhones(std::size_t phones);

    // Where the corner goes on a screen of `bounds` with those margins: its top right.
    [[nodiscard]] static platform::Rect frameIn(const platform::Rect& bounds, const platform::EdgeInsets& margins);

    [[nodiscard]] const std::shared_ptr<QrCodeView>& qrCodeView() const { return qrCodeView_; }
    [[nodiscard]] const std::shared_ptr<platform::Label>& addressLabel() const { return addressLabel_; }
    [[nodiscard]] const std::shared_ptr<platform::Label>& phonesLabel() const { return phonesLabel_; }

    void layoutSubviews() override;

private:
    std::shared_ptr<platform::Label> titleLabel_;
    std::shared_ptr<QrCodeView> qrCodeView_;
    std::shared_ptr<platform::Label> addressLabel_;
    std::shared_ptr<platform::Label> phonesLabel_;
};
