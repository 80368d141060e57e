#pragma once

#include <memory>
#include <optional>

#include "Platform/UI/Lists/IndexPath.h"

namespace platform {

class TableView;
class TableViewCell;
class View;

// Heights, section headers, display and selection of a table view. Every method is
// optional. Observed weakly.
class TableViewDelegate {
public:
    virtual ~TableViewDelegate() = default;

    // Nothing: the table's rowHeight.
    [[nodiscard]] virtual std::optional<double> heightForRowAt(TableView& /*tableView*/, IndexPath /*indexPath*/)
    {
        return std::nullopt;
    }
    // Nothing: the table's sectionHeaderHeight.
    [[nodiscard]] virtual std::optional<double> heightForHeaderInSection(TableView& /*tableView*/, int /*section*/)
    {
        return std::nullopt;
    }
    // The header of a section, asked for each time the header comes into view; it is
    // placed over the header's full height and width. Nothing shows no header (the
    // height stays).
    [[nodiscard]] virtual std::shared_ptr<View> viewForHeaderInSection(TableView& /*tableView*/, int /*section*/)
    {
        return nullptr;
    }

    // Just after the row's cell was placed in the table for `indexPath`, with its final
    // frame.
    virtual void willDisplay(TableView& /*tableView*/, TableViewCell& /*cell*/, IndexPath /*indexPath*/) {}
    virtual void willDisplayHeaderView(TableView& /*tableView*/, View& /*view*/, int /*section*/) {}
    // Just after the row's cell left the screen (or a reload took it away).
    virtual void didEndDisplaying(TableView& /*tableView*/, TableViewCell& /*cell*/, IndexPath /*indexPath*/) {}

    // After a tap selected the row (again, when it was already selected).
    virtual void didSelectRowAt(TableView& /*tableView*/, IndexPath /*indexPath*/) {}
    // After a tap on another row took the selection from this one.
    virtual void didDeselectRowAt(TableView& /*tableView*/, IndexPath /*indexPath*/) {}
};

}  // namespace platform
