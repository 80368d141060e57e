#pragma once

#include <memory>
#include <optional>
#include <string>

#include "Platform/Foundation/Console.h"
#include "Platform/UI/Core/View.h"
#include "Platform/UI/Graphics/Geometry.h"
#include "Platform/UI/Lists/IndexPath.h"
#include "Platform/UI/Lists/ListUpdateLoop.h"
#include "Platform/UI/Lists/ReuseRegistry.h"
#include "Platform/UI/Lists/VisibleCells.h"

namespace platform {

// The placement of a list's cells in one layout pass, the same for every list
// (CollectionView, TableView). A pass first lets go of every shown cell whose item no
// longer meets the visible rectangle (`releaseLeaving`), so that the arriving items can
// reuse it, then places each visible item in order (`place`): a shown cell is framed
// again; otherwise the data source makes one, which is recorded, framed, put behind the
// list's other subviews and announced to the delegate. The list keeps what differs
// (its frames, its headers, how a cell fills its content). Main thread only.
template <typename Cell>
class ListCellPlacement {
public:
    // `list` shows the cells; `listName` names it in console lines. All are observed for
    // the duration of one pass.
    ListCellPlacement(View& list, const char* listName, VisibleCells<Cell>& shown, ReuseRegistry<Cell>& registry,
                      ListUpdateLoop& updates)
        : list_(list), listName_(listName), shown_(shown), registry_(registry), updates_(updates)
    {
    }

    // Hands each shown cell whose `frameOf(indexPath)` is gone or misses `visible` to
    // `leave(indexPath, cell)`, in index path order.
    template <typename FrameOf, typename Leave>
    void releaseLeaving(const Rect& visible, FrameOf&& frameOf, Leave&& leave)
    {
        shown_.removeUnless(
            [&](IndexPath indexPath) {
                const std::optional<Rect> frame = frameOf(indexPath);
                return frame && frame->intersects(visible);
            },
            leave);
    }

    // Places the cell of the visible item at `indexPath` and `frame`. `make()` asks the
    // data source (nothing when there is none: the item stays empty; a null cell is
    // reported); `adopt(cell, indexPath)` records the item on a new cell; `frameCell(cell,
    // frame)` frames a cell and its content; `willDisplay(cell)` tells the delegate.
    // Answers false when the pass must end: the data source reloaded or scrolled from
    // inside its callback, and another round of updates will place everything again.
    template <typename Make, typename Adopt, typename FrameCell, typename WillDisplay>
    bool place(IndexPath indexPath, const Rect& frame, Make&& make, Adopt&& adopt, FrameCell&& frameCell,
               WillDisplay&& willDisplay)
    {
        if (auto cell = shown_.find(indexPath)) {
            frameCell(*cell, frame);
            return true;
        }
        const std::optional<std::shared_ptr<Cell>> made = make();
        if (!made) return true;
        const std::shared_ptr<Cell>& cell = *made;
        if (!cell) {
            Console::print(std::string(listName_) + ": the data source gave no cell for " + indexPath.description());
            return true;
        }
        if (updates_.interrupted()) {
            registry_.enqueue(cell);
            updates_.requestAnotherRound();
            return false;
        }
        adopt(*cell, indexPath);
        frameCell(*cell, frame);
        shown_.add(indexPath, cell);
        list_.insertSubview(cell, 0);
        willDisplay(*cell);
        return true;
    }

private:
    View& list_;
    const char* listName_;
    VisibleCells<Cell>& shown_;
    ReuseRegistry<Cell>& registry_;
    ListUpdateLoop& updates_;
};

}  // namespace platform
