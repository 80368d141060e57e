#pragma once

#include <memory>
#include <string>

#include "Platform/UI/Graphics/Color.h"
#include "Platform/UI/Lists/ReusableView.h"

namespace platform {

// Default: a selected (or highlighted) row shows kSelectedBackgroundColor behind its
// content; None: selection shows nothing (the row's own code may still read it).
enum class TableViewCellSelectionStyle { None, Default };

// A row of a table view; see ListCell. A row that left the screen waits in its table's
// reuse pool, keeping its subviews and state until it is configured again.
class TableViewCell : public ListCell {
public:
    static inline const Color kSelectedBackgroundColor = Color::hex(0xD1D1D6);

    TableViewCell();

    [[nodiscard]] std::string typeName() const override { return "TableViewCell"; }

    [[nodiscard]] TableViewCellSelectionStyle selectionStyle() const { return selectionStyle_; }
    void setSelectionStyle(TableViewCellSelectionStyle style);

protected:
    void fillBounds() override;
    void showSelectionState() override;

private:
    friend class TableView;

    std::shared_ptr<View> selectedBackgroundView_;
    TableViewCellSelectionStyle selectionStyle_ = TableViewCellSelectionStyle::Default;
};

}  // namespace platform
