#pragma once

#include <optional>
#include <string>

#include "Platform/UI/Core/View.h"
#include "Platform/UI/Lists/IndexPath.h"

namespace platform {

class CollectionView;

// A view that a collection view shows for an index path and hands out again, by reuse
// identifier, once it has left the screen: section headers, and (as CollectionViewCell)
// the cells. A reused view keeps its subviews and state until it is configured again.
class CollectionReusableView : public View {
public:
    [[nodiscard]] std::string typeName() const override { return "CollectionReusableView"; }

    // The identifier it was registered and dequeued under ("" before its first dequeue).
    [[nodiscard]] const std::string& reuseIdentifier() const { return reuseIdentifier_; }
    // The index path it was last dequeued or shown for.
    [[nodiscard]] const std::optional<IndexPath>& indexPath() const { return indexPath_; }

protected:
    // Runs when the view comes out of the reuse pool, before the data source configures
    // it for its new index path. The default does nothing: the view keeps its state.
    virtual void prepareForReuse() {}

private:
    friend class CollectionView;
    template <typename>
    friend class ReuseRegistry;
    std::string reuseIdentifier_;
    std::optional<IndexPath> indexPath_;
};

}  // namespace platform
