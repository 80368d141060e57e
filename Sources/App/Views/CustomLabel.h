#pragma once

#include "Platform/UI/Controls/Label.h"

// A label that draws its text twice: first outlined in `strokeColor`, `strokeWidth`
// points wide with round joins, then filled in `foregroundColor` over it. A stroke width
// of 0 (or less) draws no outline at all. The label's text colour is `foregroundColor`.
class CustomLabel : public platform::Label {
public:
    CustomLabel();

    [[nodiscard]] std::string typeName() const override { return "CustomLabel"; }

    [[nodiscard]] const platform::Color& strokeColor() const { return strokeColor_; }
    void setStrokeColor(const platform::Color& color);
    [[nodiscard]] const platform::Color& foregroundColor() const { return foregroundColor_; }
    void setForegroundColor(const platform::Color& color);
    [[nodiscard]] double strokeWidth() const { return strokeWidth_; }
    void setStrokeWidth(double width);

protected:
    void drawText(platform::GraphicsContext& context, const platform::Rect& rect) const override;

private:
    platform::Color strokeColor_ = platform::Color::white();
    platform::Color foregroundColor_ = platform::Color::black();
    double strokeWidth_ = 2;
};
