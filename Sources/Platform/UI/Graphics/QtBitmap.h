#pragma once

#include <QImage>
#include <memory>
#include <utility>

#include "Platform/UI/Graphics/Bitmap.h"

namespace platform {

struct Bitmap::Data {
    QImage image;
};

// A bitmap of `image`, which nobody may change afterwards; empty for a null image.
[[nodiscard]] inline Bitmap toBitmap(QImage image)
{
    if (image.isNull()) return {};
    return Bitmap(std::make_shared<const Bitmap::Data>(Bitmap::Data{std::move(image)}));
}

// The pixels of `bitmap`; a null image for an empty one.
[[nodiscard]] inline const QImage& toQImage(const Bitmap& bitmap)
{
    static const QImage none;
    return bitmap.data() ? bitmap.data()->image : none;
}

}  // namespace platform
