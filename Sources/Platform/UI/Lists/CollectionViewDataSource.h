#pragma once

#include <memory>

#include "Platform/UI/Lists/IndexPath.h"

namespace platform {

class CollectionView;
class CollectionViewCell;
class CollectionReusableView;

enum class SupplementaryKind { SectionHeader };

// What a collection view shows. The collection view observes its data source weakly
// and asks it again after reloadData and whenever items come into view.
class CollectionViewDataSource {
public:
    virtual ~CollectionViewDataSource() = default;

    [[nodiscard]] virtual int numberOfSections(CollectionView&) { return 1; }
    [[nodiscard]] virtual int numberOfItemsInSection(CollectionView& collectionView, int section) = 0;
    // The cell that shows an item, normally from CollectionView::dequeueReusableCell,
    // configured for `indexPath`.
    [[nodiscard]] virtual std::shared_ptr<CollectionViewCell> cellForItemAt(CollectionView& collectionView,
                                                                            IndexPath indexPath) = 0;
    // The header of section `indexPath.section` (item 0), when the layout gives it a
    // size; normally from CollectionView::dequeueReusableSupplementaryView. Nothing
    // shows no header.
    [[nodiscard]] virtual std::shared_ptr<CollectionReusableView> viewForSupplementaryElement(
        CollectionView& /*collectionView*/, SupplementaryKind /*kind*/, IndexPath /*indexPath*/)
    {
        return nullptr;
    }
};

}  // namespace platform
