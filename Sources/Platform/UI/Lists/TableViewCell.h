#pragma once

#include <memory>
#include <optional>
#include <string>

#include "Platform/UI/Core/View.h"
#include "Platform/UI/Graphics/Color.h"
#include "Platform/UI/Lists/IndexPath.h"

namespace platform {

class TableView;

// Default: a selected (or highlighted) row shows kSelectedBackgroundColor behind its
// content; None: selection shows nothing (the row's own code may still read it).
enum class TableViewCellSelectionStyle { None, Default };

// A row of a table view. Its content goes into `contentView`, which always fills the
// row. A row that left the screen waits in its table's reuse pool, keeping its
// subviews and state until it is configured again; `prepareForReuse` runs when it
// comes out. `selectionStateDidChange` is the one override point for showing
// selection and highlight (the table sets them; highlight only ever by code).
class TableViewCell : public View {
public:
    static inline const Color kSelectedBackgroundColor = Color::hex(0xD1D1D6);

    TableViewCell();

    [[nodiscard]] std::string typeName() const override { return "TableViewCell"; }

    [[nodiscard]] View& contentView() const { return *contentView_; }
    [[nodiscard]] const std::string& reuseIdentifier() const { return reuseIdentifier_; }
    // The index path it was last dequeued or shown for.
    [[nodiscard]] const std::optional<IndexPath>& indexPath() const { return indexPath_; }

    [[nodiscard]] TableViewCellSelectionStyle selectionStyle() const { return selectionStyle_; }
    void setSelectionStyle(TableViewCellSelectionStyle style);
    [[nodiscard]] bool isSelected() const { return selected_; }
    void setSelected(bool selected);
    [[nodiscard]] bool isHighlighted() const { return highlighted_; }
    void setHighlighted(bool highlighted);

    void layoutSubviews() override;

protected:
    virtual void prepareForReuse() {}
    // Runs after isSelected or isHighlighted changed. The default does nothing.
    virtual void selectionStateDidChange() {}

private:
    friend class TableView;
    template <typename>
    friend class ReuseRegistry;
    void updateSelectedBackground();
    // Sizes the content (and selected background) to the cell's bounds.
    void fillWithContent();

    std::shared_ptr<View> selectedBackgroundView_;
    std::shared_ptr<View> contentView_;
    std::string reuseIdentifier_;
    std::optional<IndexPath> indexPath_;
    TableViewCellSelectionStyle selectionStyle_ = TableViewCellSelectionStyle::Default;
    bool selected_ = false;
    bool highlighted_ = false;
};

}  // namespace platform
