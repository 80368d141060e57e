#include "Platform/UI/Lists/CollectionViewFlowLayout.h"

#include <algorithm>

namespace platform {

namespace {
// Layout arithmetic in scaled points is not exact; a line "fits" within this much.
constexpr double kFitTolerance = 1e-6;

// Lengths along the lines (cross) and along the scroll direction (main).
struct Extent {
    double cross = 0;
    double main = 0;
};

struct Axes {
    bool vertical = true;

    [[nodiscard]] Extent extent(Size size) const
    {
        return vertical ? Extent{size.width, size.height} : Extent{size.height, size.width};
    }
    // Position and size swap together: cross 10 and main 200 give x 10, y 200 when vertical, but x
    // 200, y 10 when horizontal.
    [[nodiscard]] Rect rect(double cross, double main, Extent extent) const
    {
        return vertical ? Rect{cross, main, extent.cross, extent.main} : Rect{main, cross, extent.main, extent.cross};
    }
    [[nodiscard]] Size size(Extent extent) const
    {
        return vertical ? Size{extent.cross, extent.main} : Size{extent.main, extent.cross};
    }
};
}  // namespace

void CollectionViewFlowLayout::invalidate() const
{
    if (onInvalidate) onInvalidate();
}

void CollectionViewFlowLayout::setScrollDirection(ScrollDirection direction)
{
    if (direction == scrollDirection_) return;
    scrollDirection_ = direction;
    invalidate();
}

void CollectionViewFlowLayout::setItemSize(Size size)
{
    if (size == itemSize_) return;
    itemSize_ = size;
    invalidate();
}

void CollectionViewFlowLayout::setMinimumLineSpacing(double spacing)
{
    if (spacing == minimumLineSpacing_) return;
    minimumLineSpacing_ = spacing;
    invalidate();
}

void CollectionViewFlowLayout::setMinimumInteritemSpacing(double spacing)
{
    if (spacing == minimumInteritemSpacing_) return;
    minimumInteritemSpacing_ = spacing;
    invalidate();
}

void CollectionViewFlowLayout::setSectionInset(const EdgeInsets& inset)
{
    if (inset == sectionInset_) return;
    sectionInset_ = inset;
    invalidate();
}

void CollectionViewFlowLayout::setHeaderReferenceSize(Size size)
{
    if (size == headerReferenceSize_) return;
    headerReferenceSize_ = size;
    invalidate();
}

CollectionViewFlowLayout::Result CollectionViewFlowLayout::layout(Size visibleSize,
                                                                  const std::vector<SectionInput>& sections) const
{
    const Axes axes{scrollDirection_ == ScrollDirection::Vertical};
    const Extent view = axes.extent(visibleSize);

    Result result;
    double main = 0;
    for (const SectionInput& input : sections) {
        const EdgeInsets& inset = input.inset.value_or(sectionInset_);
        const double crossStart = axes.vertical ? inset.left : inset.top;
        const double crossEnd = axes.vertical ? inset.right : inset.bottom;
        const double mainStart = axes.vertical ? inset.top : inset.left;
        const double mainEnd = axes.vertical ? inset.bottom : inset.right;
        const double available = view.cross - crossStart - crossEnd;
        Section section;
        const double headerLength = axes.extent(input.headerSize.value_or(headerReferenceSize_)).main;
        if (headerLength > 0) {
            section.header = axes.rect(0, main, {view.cross, headerLength});
            main += headerLength;
        }
        main += mainStart;

        section.items.resize(input.itemSizes.size());
        std::size_t first = 0;
        bool firstLine = true;
        while (first < input.itemSizes.size()) {
            // Greedy: as many items as fit, at least one.
            std::size_t end = first;
            double used = 0;
            double lineLength = 0;
            while (end < input.itemSizes.size()) {
                const Extent item = axes.extent(input.itemSizes[end]);
                const double needed = end == first ? item.cross : used + minimumInteritemSpacing_ + item.cross;
                if (end > first && needed > available + kFitTolerance) break;
                used = needed;
                lineLength = std::max(lineLength, item.main);
                ++end;
            }
            const std::size_t count = end - first;
            const double lastCross = axes.extent(input.itemSizes[end - 1]).cross;
            const bool full =
                end < input.itemSizes.size() || used + minimumInteritemSpacing_ + lastCross > available + kFitTolerance;
            const double spacing = full && count > 1
                                       ? minimumInteritemSpacing_ + (available - used) / static_cast<double>(count - 1)
                                       : minimumInteritemSpacing_;

            if (!firstLine) main += minimumLineSpacing_;
            double cross = crossStart;
            for (std::size_t index = first; index < end; ++index) {
                const Extent item = axes.extent(input.itemSizes[index]);
                section.items[index] = axes.rect(cross, main + (lineLength - item.main) / 2, item);
                cross += item.cross + spacing;
            }
            main += lineLength;
            firstLine = false;
            first = end;
        }
        main += mainEnd;
        result.sections.push_back(std::move(section));
    }
    result.contentSize = axes.size({view.cross, main});
    return result;
}

}  // namespace platform
