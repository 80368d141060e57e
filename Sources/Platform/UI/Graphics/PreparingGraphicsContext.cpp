#include "Platform/UI/Graphics/PreparingGraphicsContext.h"

#include <algorithm>

#include "Platform/UI/Graphics/Image.h"

namespace platform {

PreparingGraphicsContext::PreparingGraphicsContext(const AffineTransform& userToDevice, double alpha, bool inMotion)
    : state_{userToDevice, alpha}, inMotion_(inMotion)
{
}

void PreparingGraphicsContext::save()
{
    saved_.push_back(state_);
}

void PreparingGraphicsContext::restore()
{
    if (saved_.empty()) return;
    state_ = saved_.back();
    saved_.pop_back();
}

void PreparingGraphicsContext::translate(double x, double y)
{
    concatenate(AffineTransform::translation(x, y));
}

void PreparingGraphicsContext::scale(double sx, double sy)
{
    concatenate(AffineTransform::scale(sx, sy));
}

void PreparingGraphicsContext::rotate(double radians)
{
    concatenate(AffineTransform::rotation(radians));
}

void PreparingGraphicsContext::concatenate(const AffineTransform& transform)
{
    state_.transform = transform.concatenating(state_.transform);
}

void PreparingGraphicsContext::setAlpha(double alpha)
{
    state_.alpha *= std::clamp(alpha, 0.0, 1.0);
}

void PreparingGraphicsContext::drawImage(const Image& image, const Rect& rect, const std::optional<Color>& tint)
{
    image.prepare(state_.transform, rect, tint, inMotion_);
}

}  // namespace platform
