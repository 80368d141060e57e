#pragma once

#include <functional>

namespace platform {

// How a list (CollectionView, TableView) brings its views up to date. A reload or a
// layout invalidation only marks the list; `update` then reloads, lays out and places
// the views, and goes round again while a data source or delegate callback asked for
// another reload or layout from inside the update, a few rounds at most (a data source
// that keeps asking is cut off). An `update` called from inside an update only asks for
// another round. Main thread only.
class ListUpdateLoop {
public:
    struct Steps {
        // Sends the shown views back to their pools and asks the data source for the counts.
        std::function<void()> reload;
        // Whether the size the list was last laid out for has changed.
        std::function<bool()> sizeChanged;
        std::function<void()> layout;
        // Shows the views that meet the visible rect; it stops early, after asking for
        // another round, when `interrupted()` turns true.
        std::function<void()> place;
    };

    explicit ListUpdateLoop(Steps steps);

    void setNeedsReload() { needsReload_ = true; }
    void invalidateLayout() { layoutValid_ = false; }
    // Whether a callback has asked for a reload or a new layout since this round began.
    [[nodiscard]] bool interrupted() const { return needsReload_ || !layoutValid_; }
    void requestAnotherRound() { updateAgain_ = true; }

    void update();

private:
    Steps steps_;
    bool needsReload_ = true;
    bool layoutValid_ = false;
    bool updating_ = false;
    bool updateAgain_ = false;
};

}  // namespace platform
