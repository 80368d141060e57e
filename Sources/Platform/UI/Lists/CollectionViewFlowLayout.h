#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "Platform/UI/Graphics/Geometry.h"

namespace platform {

enum class ScrollDirection { Vertical, Horizontal };

// Places the items of a collection in lines, the way a phone toolkit's flow layout
// does. Vertical: items fill rows from left to right and rows stack downwards;
// horizontal: items fill columns from top to bottom and columns go to the right.
//
// Per section: the header (when its size along the scroll direction is not 0) spans
// the whole view across, then the section inset, then the lines, minimumLineSpacing
// apart, then the inset's far side. Items in a line are at least
// minimumInteritemSpacing apart; a full line (one that has no room for another item
// like its last) is justified to both sides of the inset, while a partial last line
// keeps the minimum spacing from the start; a line of one item sits at the start.
// Items smaller than their line are centred along the scroll direction.
//
// A pure value: `layout` is a function of the properties and its arguments.
class CollectionViewFlowLayout {
public:
    struct SectionInput {
        std::vector<Size> itemSizes;
        // Nothing: headerReferenceSize.
        std::optional<Size> headerSize;
        // Nothing: sectionInset.
        std::optional<EdgeInsets> inset;
    };
    struct Section {
        std::optional<Rect> header;
        std::vector<Rect> items;
    };
    struct Result {
        std::vector<Section> sections;
        Size contentSize;
    };

    [[nodiscard]] ScrollDirection scrollDirection() const { return scrollDirection_; }
    void setScrollDirection(ScrollDirection direction);
    // For items whose size the collection's delegate does not give.
    [[nodiscard]] Size itemSize() const { return itemSize_; }
    void setItemSize(Size size);
    // Between lines (rows when vertical, columns when horizontal).
    [[nodiscard]] double minimumLineSpacing() const { return minimumLineSpacing_; }
    void setMinimumLineSpacing(double spacing);
    // Between the items of one line.
    [[nodiscard]] double minimumInteritemSpacing() const { return minimumInteritemSpacing_; }
    void setMinimumInteritemSpacing(double spacing);
    [[nodiscard]] const EdgeInsets& sectionInset() const { return sectionInset_; }
    void setSectionInset(const EdgeInsets& inset);
    // Only the length along the scroll direction counts: the header height when
    // vertical, its width when horizontal. 0 there means no header.
    [[nodiscard]] Size headerReferenceSize() const { return headerReferenceSize_; }
    void setHeaderReferenceSize(Size size);

    // Runs after a property changed; the collection view showing this layout sets it.
    std::function<void()> onInvalidate;

    // Frames in content coordinates for a view whose visible area (its bounds less its
    // content insets) is `visibleSize`.
    [[nodiscard]] Result layout(Size visibleSize, const std::vector<SectionInput>& sections) const;

private:
    void invalidate() const;

    ScrollDirection scrollDirection_ = ScrollDirection::Vertical;
    Size itemSize_{50, 50};
    double minimumLineSpacing_ = 10;
    double minimumInteritemSpacing_ = 10;
    EdgeInsets sectionInset_;
    Size headerReferenceSize_;
};

}  // namespace platform
