#pragma once

#include <optional>
#include <string>

#include "Platform/UI/Core/View.h"
#include "Platform/UI/Lists/IndexPath.h"

namespace platform {

class CollectionView;
class TableView;
template <typename>
class ReuseRegistry;

// A view that a list shows for an index path and hands out again, by reuse identifier,
// once it has left the screen: a collection's section headers, and (as ListCell) the
// cells of collections and tables. A reused view keeps its subviews and state until it
// is configured again.
class ReusableView : public View {
public:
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
    friend class TableView;
    template <typename>
    friend class ReuseRegistry;
    std::string reuseIdentifier_;
    std::optional<IndexPath> indexPath_;
};

// A cell of a collection or a table. Its content goes into `contentView`, which always
// fills the cell. Selection and highlight are set by the list (selection follows the
// list's selected item; highlight is only ever set by code); `selectionStateDidChange`
// is the one override point for showing them.
class ListCell : public ReusableView {
public:
    ListCell();

    [[nodiscard]] View& contentView() const { return *contentView_; }

    [[nodiscard]] bool isSelected() const { return selected_; }
    void setSelected(bool selected);
    [[nodiscard]] bool isHighlighted() const { return highlighted_; }
    void setHighlighted(bool highlighted);

    void layoutSubviews() override;

protected:
    // Runs after isSelected or isHighlighted changed. The default does nothing.
    virtual void selectionStateDidChange() {}

    // For the list's own cell kinds: sizes the cell's own views to its bounds (at layout,
    // and as the list places the cell), and shows selection before `selectionStateDidChange`.
    virtual void fillBounds();
    virtual void showSelectionState() {}

private:
    friend class CollectionView;
    friend class TableView;

    std::shared_ptr<View> contentView_;
    bool selected_ = false;
    bool highlighted_ = false;
};

}  // namespace platform
