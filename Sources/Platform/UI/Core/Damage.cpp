/*
 * Collects changed areas as a short list of rectangles, none of which encloses another. Adding
 * drops whatever is already covered, and once the list exceeds kMostRects it merges the pair whose
 * common box adds the least extra area. The merged boxes may cover more than was added, but never
 * less.
 */
#include "Platform/UI/Core/Damage.h"

#include <algorithm>
#include <limits>

namespace platform {

namespace {

double area(const Rect& rect)
{
    return rect.isEmpty() ? 0 : rect.width() * rect.height();
}

bool encloses(const Rect& outer, const Rect& inner)
{
    return outer.minX() <= inner.minX() && outer.minY() <= inner.minY() && outer.maxX() >= inner.maxX() &&
           outer.maxY() >= inner.maxY();
}

// Rectangles with a positive size and their origin at the top left.
Rect normalized(const Rect& rect)
{
    return {rect.minX(), rect.minY(), rect.maxX() - rect.minX(), rect.maxY() - rect.minY()};
}

}  // namespace

Rect Damage::unite(const Rect& a, const Rect& b)
{
    // An empty rectangle is passed over; otherwise its origin would stretch the box.
    if (a.isEmpty()) return b.isEmpty() ? Rect() : normalized(b);
    if (b.isEmpty()) return normalized(a);
    const double left = std::min(a.minX(), b.minX());
    const double top = std::min(a.minY(), b.minY());
    return {left, top, std::max(a.maxX(), b.maxX()) - left, std::max(a.maxY(), b.maxY()) - top};
}

void Damage::add(const Rect& rect)
{
    if (rect.isEmpty()) return;
    const Rect added = normalized(rect);
    if (std::any_of(rects_.begin(), rects_.end(), [&](const Rect& held) { return encloses(held, added); })) return;
    std::erase_if(rects_, [&](const Rect& held) { return encloses(added, held); });
    rects_.push_back(added);
    while (rects_.size() > kMostRects) {
        std::size_t first = 0, second = 1;
        double leastWaste = std::numeric_limits<double>::max();
        for (std::size_t i = 0; i < rects_.size(); ++i) {
            for (std::size_t j = i + 1; j < rects_.size(); ++j) {
                // Area the common box has beyond the two. Two 10 by 10 squares side by side waste
                // 0; with a gap of 90 between them it is 1100 - 200 = 900. Overlap can make it
                // negative.
                const double waste = area(unite(rects_[i], rects_[j])) - area(rects_[i]) - area(rects_[j]);
                if (waste < leastWaste) {
                    leastWaste = waste;
                    first = i;
                    second = j;
                }
            }
        }
        const Rect merged = unite(rects_[first], rects_[second]);
        // The later index goes first, so that `first` still points at its rectangle.
        rects_.erase(rects_.begin() + static_cast<std::ptrdiff_t>(second));
        rects_.erase(rects_.begin() + static_cast<std::ptrdiff_t>(first));
        // The merged box may swallow others; adding it again keeps the list free of them.
        add(merged);
    }
}

void Damage::add(const Damage& other)
{
    for (const Rect& rect : other.rects_) add(rect);
}

Rect Damage::bounds() const
{
    Rect result;
    // Starts from an empty rectangle, which unite ignores; without damage the result stays empty.
    for (const Rect& rect : rects_) result = unite(result, rect);
    return result;
}

bool Damage::intersects(const Rect& rect) const
{
    return std::any_of(rects_.begin(), rects_.end(), [&](const Rect& held) { return held.intersects(rect); });
}

}  // namespace platform
