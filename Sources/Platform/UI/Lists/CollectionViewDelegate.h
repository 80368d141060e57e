#pragma once

#include <optional>

#include "Platform/UI/Graphics/Geometry.h"
#include "Platform/UI/Lists/IndexPath.h"

namespace platform {

class CollectionView;
class CollectionViewCell;

// What a collection view tells about user actions and display, and the sizes a flow
// layout may take per item. Every method is optional. Observed weakly.
class CollectionViewDelegate {
public:
    virtual ~CollectionViewDelegate() = default;

    // After a tap selected the item (again, when it was already selected).
    virtual void didSelectItemAt(CollectionView& /*collectionView*/, IndexPath /*indexPath*/) {}
    // After a tap on another item took the selection from this one.
    virtual void didDeselectItemAt(CollectionView& /*collectionView*/, IndexPath /*indexPath*/) {}
    // Just after the cell was placed in the collection for `indexPath`.
    virtual void willDisplay(CollectionView& /*collectionView*/, CollectionViewCell& /*cell*/, IndexPath /*indexPath*/)
    {
    }
    // Just after the cell left the screen (or a reload took it away).
    virtual void didEndDisplaying(CollectionView& /*collectionView*/, CollectionViewCell& /*cell*/,
                                  IndexPath /*indexPath*/)
    {
    }

    // Nothing: the flow layout's itemSize.
    [[nodiscard]] virtual std::optional<Size> sizeForItemAt(CollectionView& /*collectionView*/, IndexPath /*indexPath*/)
    {
        return std::nullopt;
    }
    // Nothing: the flow layout's headerReferenceSize.
    [[nodiscard]] virtual std::optional<Size> referenceSizeForHeaderInSection(CollectionView& /*collectionView*/,
                                                                              int /*section*/)
    {
        return std::nullopt;
    }
    // Nothing: the flow layout's sectionInset.
    [[nodiscard]] virtual std::optional<EdgeInsets> insetForSectionAt(CollectionView& /*collectionView*/,
                                                                      int /*section*/)
    {
        return std::nullopt;
    }
};

}  // namespace platform
