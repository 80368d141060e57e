/*
 * Holds the outline settings beside the label's own text colour and asks for a redraw only when
 * one of them really changes.
 */
#include "App/Views/CustomLabel.h"

CustomLabel::CustomLabel()
{
    // Brings the base label's text colour in line with the default fill, as `setForegroundColor`
    // does later.
    setTextColor(foregroundColor_);
}

void CustomLabel::setStrokeColor(const platform::Color& color)
{
    if (color == strokeColor_) return;
    strokeColor_ = color;
    setNeedsDisplay();
}

void CustomLabel::setForegroundColor(const platform::Color& color)
{
    foregroundColor_ = color;
    setTextColor(color);
}

void CustomLabel::setStrokeWidth(double width)
{
    if (width == strokeWidth_) return;
    strokeWidth_ = width;
    setNeedsDisplay();
}

void CustomLabel::drawText(platform::GraphicsContext& context, const platform::Rect& rect) const
{
    // A zero-width pen would still draw a one-pixel hairline; no width means no outline.
    if (strokeWidth_ > 0) {
        drawLabelText(context, rect, strokeColor_, platform::TextDrawingMode::Stroke, strokeWidth_);
    }
    // Drawn last so that the fill covers the part of the outline lying inside the letters.
    drawLabelText(context, rect, foregroundColor_, platform::TextDrawingMode::Fill);
}
