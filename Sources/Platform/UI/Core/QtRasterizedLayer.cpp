#include "Platform/UI/Core/QtRasterizedLayer.h"

#include <bit>
#include <utility>

#include "Platform/Foundation/Contract.h"
#include "Platform/UI/Core/View.h"
#include "Platform/UI/Graphics/PaintPhase.h"

namespace platform {

namespace {

std::size_t& heldBytes()
{
    static std::size_t bytes = 0;
    return bytes;
}

// FNV-1a over the views below `view`, depth first: a view added, removed, moved in the
// order or changed in any way that shows (every such change counts in its display
// generation) gives another hash.
void hashSubviews(const View& view, std::uint64_t& hash)
{
    constexpr std::uint64_t kPrime = 1099511628211ull;
    for (const auto& child : view.subviews()) {
        hash = (hash ^ std::bit_cast<std::uintptr_t>(child.get())) * kPrime;
        hash = (hash ^ child->displayGeneration()) * kPrime;
        hashSubviews(*child, hash);
        // Closes the child's list, so that a view moved up or down a level hashes apart.
        hash = (hash ^ 0xFFu) * kPrime;
    }
}

}  // namespace

QtRasterizedLayer::Key QtRasterizedLayer::keyFor(const View& view, double scale)
{
    Key key;
    key.scale = scale;
    key.bounds = view.presentedBounds();
    key.background = view.presentedBackgroundColor();
    key.gradients = view.gradientLayers();
    key.borderWidth = view.borderWidth();
    key.border = view.presentedBorderColor();
    key.cornerRadius = view.cornerRadius();
    key.clipsToBounds = view.clipsToBounds();
    key.subviews = 14695981039346656037ull;
    hashSubviews(view, key.subviews);
    return key;
}

QtRasterizedLayer::~QtRasterizedLayer()
{
    release();
}

bool QtRasterizedLayer::shouldMake(const Key& key)
{
    if (!image_.isNull()) {
        if (draws_ <= 1) unsteady_ = true;
        release();
    }
    if (unsteady_ && !(key == pending_)) {
        pending_ = key;
        return false;
    }
    unsteady_ = false;
    return true;
}

QImage QtRasterizedLayer::allocate(QSize size)
{
    const auto bytes = static_cast<std::size_t>(size.width()) * static_cast<std::size_t>(size.height()) * 4;
    if (size.isEmpty() || heldBytes() + bytes > kBudgetBytes) return {};
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) return {};
    image.fill(Qt::transparent);
    return image;
}

void QtRasterizedLayer::store(const Key& key, QImage image, const QRectF& extent, QPointF phase)
{
    if (!ZARVISH_EXPECTS(!PaintPhase::isPainting(), "a layer's image is made while a frame is prepared")) return;
    release();
    key_ = key;
    image_ = std::move(image);
    heldBytes() += static_cast<std::size_t>(image_.sizeInBytes());
    extent_ = extent;
    phase_ = phase;
    draws_ = 0;
}

void QtRasterizedLayer::release()
{
    if (image_.isNull()) return;
    heldBytes() -= static_cast<std::size_t>(image_.sizeInBytes());
    image_ = QImage();
    draws_ = 0;
}

std::size_t QtRasterizedLayer::bytesHeld()
{
    return heldBytes();
}

}  // namespace platform
