#pragma once

#include <memory>

#include "Platform/UI/Lists/IndexPath.h"

namespace platform {

class TableView;
class TableViewCell;

// What a table view shows. The table observes its data source weakly and asks it again
// after reloadData and whenever rows come into view.
class TableViewDataSource {
public:
    virtual ~TableViewDataSource() = default;

    [[nodiscard]] virtual int numberOfSections(TableView&) { return 1; }
    [[nodiscard]] virtual int numberOfRowsInSection(TableView& tableView, int section) = 0;
    // The cell that shows a row, normally from TableView::dequeueReusableCell,
    // configured for `indexPath`.
    [[nodiscard]] virtual std::shared_ptr<TableViewCell> cellForRowAt(TableView& tableView, IndexPath indexPath) = 0;
};

}  // namespace platform
