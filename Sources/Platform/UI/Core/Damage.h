#pragma once

#include <vector>

#include "Platform/UI/Graphics/Geometry.h"

namespace platform {

// An area of a window that the next frame must repaint, in window points: a short list of
// rectangles. Adding keeps the list short and never loses area: a rectangle inside one
// already there adds nothing, and beyond `kMostRects` the two rectangles whose bounding
// box wastes least are replaced by it. So the area only ever grows to a superset.
class Damage {
public:
    static constexpr std::size_t kMostRects = 8;

    // Adds `rect` (empty rectangles are ignored).
    void add(const Rect& rect);
    void add(const Damage& other);
    void clear() { rects_.clear(); }

    [[nodiscard]] bool isEmpty() const { return rects_.empty(); }
    [[nodiscard]] const std::vector<Rect>& rects() const { return rects_; }
    // The bounding box of the whole area (empty when there is none).
    [[nodiscard]] Rect bounds() const;
    // Whether `rect` overlaps the area.
    [[nodiscard]] bool intersects(const Rect& rect) const;

    // The bounding box of two rectangles, either of which may be empty.
    [[nodiscard]] static Rect unite(const Rect& a, const Rect& b);

private:
    std::vector<Rect> rects_;
};

}  // namespace platform
