#include "App/Views/Party/QrCodeView.h"

#include <algorithm>

#include "Platform/UI/Graphics/GraphicsContext.h"

QrCodeView::QrCodeView()
{
    setBackgroundColor(platform::Color::white());
}

void QrCodeView::setCode(std::optional<platform::QrCode> code)
{
    code_ = std::move(code);
    modules_ = platform::BezierPath();
    for (int y = 0; code_ && y < code_->size; ++y) {
        for (int x = 0; x < code_->size; ++x) {
            if (code_->isDark(x, y)) modules_.append(platform::BezierPath::rect({double(x), double(y), 1, 1}));
        }
    }
    setNeedsDisplay();
}

void QrCodeView::drawContent(platform::GraphicsContext& context) const
{
    if (!code_ || code_->size <= 0) return;
    const platform::Rect area = bounds();
    const double side = std::min(area.width(), area.height());
    const double module = side / (code_->size + 2 * kQuietModules);
    const double left = area.x() + (area.width() - side) / 2 + kQuietModules * module;
    const double top = area.y() + (area.height() - side) / 2 + kQuietModules * module;
    context.save();
    context.translate(left, top);
    context.scale(module, module);
    context.setFillColor(platform::Color::black());
    context.fillPath(modules_);
    context.restore();
}
