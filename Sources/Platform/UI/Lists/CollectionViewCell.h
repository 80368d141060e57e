#pragma once

#include <memory>

#include "Platform/UI/Lists/CollectionReusableView.h"

namespace platform {

// A cell of a collection view. Its content goes into `contentView`, which always fills
// the cell. Selection and highlight are set by the collection view (selection follows
// the collection's selected item; highlight is only ever set by code);
// `selectionStateDidChange` is the one override point for showing them.
class CollectionViewCell : public CollectionReusableView {
public:
    CollectionViewCell();

    [[nodiscard]] std::string typeName() const override { return "CollectionViewCell"; }

    [[nodiscard]] View& contentView() const { return *contentView_; }

    [[nodiscard]] bool isSelected() const { return selected_; }
    void setSelected(bool selected);
    [[nodiscard]] bool isHighlighted() const { return highlighted_; }
    void setHighlighted(bool highlighted);

    void layoutSubviews() override;

protected:
    // Runs after isSelected or isHighlighted changed. The default does nothing.
    virtual void selectionStateDidChange() {}

private:
    std::shared_ptr<View> contentView_;
    bool selected_ = false;
    bool highlighted_ = false;
};

}  // namespace platform
