#pragma once

namespace platform {

// The root of a view tree that lays the tree out and has it drawn (a Window). A view
// reaches it through View::treeHost() to ask for a layout pass or a frame; a tree
// that is not in a window has none, and then nothing is scheduled. Main thread only.
class ViewTreeHost {
public:
    // Some view of the tree needs layout: run a layout pass before the next frame.
    virtual void setNeedsLayoutPass() = 0;
    // Runs the layout pass now, if anything needs it.
    virtual void layoutIfNeeded() = 0;
    // Something in the tree changed on screen: schedule a frame.
    virtual void requestDisplay() = 0;

protected:
    ~ViewTreeHost() = default;
};

}  // namespace platform
