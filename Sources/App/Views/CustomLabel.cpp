#include "App/Views/CustomLabel.h"

#include <QPainter>

CustomLabel::CustomLabel()
{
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

void CustomLabel::drawText(QPainter& painter, const platform::Rect& rect) const
{
    if (!painter.isActive()) return;
    // A zero-width pen would still draw a one-pixel hairline; no width means no outline.
    if (strokeWidth_ > 0) {
        drawLabelText(painter, rect, strokeColor_, platform::TextDrawingMode::Stroke, strokeWidth_);
    }
    drawLabelText(painter, rect, foregroundColor_, platform::TextDrawingMode::Fill);
}
