#pragma once

#include <optional>

#include "Platform/Party/PartyBackend.h"
#include "Platform/UI/Core/View.h"
#include "Platform/UI/Graphics/BezierPath.h"

// A QR code drawn as dark squares on white, with a quiet zone of two modules, as large as
// the bounds allow. Without a code it draws only the white square.
class QrCodeView final : public platform::View {
public:
    static constexpr int kQuietModules = 2;

    QrCodeView();

    [[nodiscard]] std::string typeName() const override { return "QrCodeView"; }

    [[nodiscard]] const std::optional<platform::QrCode>& code() const { return code_; }
    void setCode(std::optional<platform::QrCode> code);

    void drawContent(platform::GraphicsContext& context) const override;

private:
    std::optional<platform::QrCode> code_;
    // The dark modules as one path, one unit per module, made with the code: filled at once
    // so that neighbouring modules show no seam between them.
    platform::BezierPath modules_;
};
