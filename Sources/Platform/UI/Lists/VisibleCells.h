#pragma once

#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "Platform/UI/Lists/IndexPath.h"

namespace platform {

// The cells a list shows, by index path, and the list's single selection, which every
// shown cell reflects in `isSelected`. It keeps the bookkeeping only: the list puts the
// cells into its view tree, frames them and tells its delegate. `Cell` has `setSelected`.
// Main thread only.
template <typename Cell>
class VisibleCells {
public:
    using Map = std::map<IndexPath, std::shared_ptr<Cell>>;

    // The cell showing `indexPath`; nothing when none does.
    [[nodiscard]] std::shared_ptr<Cell> find(IndexPath indexPath) const
    {
        auto found = cells_.find(indexPath);
        return found == cells_.end() ? nullptr : found->second;
    }
    // In index path order.
    [[nodiscard]] std::vector<std::shared_ptr<Cell>> cells() const
    {
        std::vector<std::shared_ptr<Cell>> cells;
        for (const auto& [indexPath, cell] : cells_) cells.push_back(cell);
        return cells;
    }
    [[nodiscard]] std::vector<IndexPath> indexPaths() const
    {
        std::vector<IndexPath> paths;
        for (const auto& [indexPath, cell] : cells_) paths.push_back(indexPath);
        return paths;
    }
    [[nodiscard]] std::optional<IndexPath> indexPathOf(const Cell& cell) const
    {
        for (const auto& [indexPath, shown] : cells_) {
            if (shown.get() == &cell) return indexPath;
        }
        return std::nullopt;
    }

    // Records `cell` as showing `indexPath`, selected when the selection is there.
    void add(IndexPath indexPath, std::shared_ptr<Cell> cell)
    {
        cell->setSelected(selected_ == indexPath);
        cells_[indexPath] = std::move(cell);
    }
    // Drops, in index path order, each cell that `stays(indexPath)` refuses, then hands
    // it to `left(indexPath, cell)`.
    template <typename Stays, typename Left>
    void removeUnless(Stays&& stays, Left&& left)
    {
        for (auto it = cells_.begin(); it != cells_.end();) {
            if (stays(it->first)) {
                ++it;
                continue;
            }
            auto [indexPath, cell] = *it;
            it = cells_.erase(it);
            left(indexPath, cell);
        }
    }
    // Drops every cell and answers them.
    [[nodiscard]] Map takeAll()
    {
        auto cells = std::move(cells_);
        cells_.clear();
        return cells;
    }

    [[nodiscard]] const std::optional<IndexPath>& selected() const { return selected_; }
    // Moves the selection (nothing: clears it), updating the cells it leaves and reaches.
    void setSelected(std::optional<IndexPath> indexPath)
    {
        if (indexPath == selected_) return;
        if (selected_) {
            if (auto cell = find(*selected_)) cell->setSelected(false);
        }
        selected_ = indexPath;
        if (selected_) {
            if (auto cell = find(*selected_)) cell->setSelected(true);
        }
    }
    // Clears the selection without touching any cell, for a reload in which the selected
    // item no longer exists (no cell is shown then).
    void forgetSelection() { selected_.reset(); }

private:
    Map cells_;
    std::optional<IndexPath> selected_;
};

}  // namespace platform
