#pragma once

#include <compare>
#include <string>

namespace platform {

// The place of an item (of a collection) or a row (of a table) in its list: a section
// and an index within that section. Write it with designated initialisers,
// `IndexPath{.section = 0, .item = 3}`; `row()` is the item under a table's name.
struct IndexPath {
    int section = 0;
    int item = 0;

    [[nodiscard]] int row() const { return item; }
    [[nodiscard]] static IndexPath forRow(int row, int section) { return {section, row}; }
    // "section S item I", for console lines.
    [[nodiscard]] std::string description() const
    {
        return "section " + std::to_string(section) + " item " + std::to_string(item);
    }

    friend auto operator<=>(const IndexPath&, const IndexPath&) = default;
};

}  // namespace platform
