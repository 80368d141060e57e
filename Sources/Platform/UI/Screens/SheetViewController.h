#pragma once

#include <memory>
#include <string>

#include "Platform/UI/Screens/ViewController.h"

namespace platform {

class Button;
class ContainerView;
class PanGestureRecognizer;

// The platform's sheets (the mail composer, the store's product sheet): a dark card with
// rounded top corners on the bottom edge of the screen, over a dimmed backdrop, that
// fades in and out. A sheet fills the card once in `buildSheet` and lays the card's
// content out in `layoutSheet`; the card is as tall as its content and the screen's
// bottom margin, at most up to `topGap` below the top margin. Presented over the full
// screen.
//
// Escape does what the sheet's `cancelButton` does (a tap on it, under a tap's rules);
// a sheet that `closesOnTapOutsideOrDragDown` does it too on a tap on the backdrop and
// on a drag of the card downwards past kDragDownToClose of its height (or a quick
// flick down); a shorter drag lets the card spring back. Main thread only.
class SheetViewController : public ViewController {
public:
    // The share of the card's height a drag down must pass to close the sheet.
    static constexpr double kDragDownToClose = 0.25;
    // A release moving down faster than this (points per second) closes it too.
    static constexpr double kFlickDownSpeed = 800;

    ~SheetViewController() override;

protected:
    // `identifier` is the card's accessibility identifier.
    SheetViewController(std::string identifier, double topGap);

    // Adds the sheet's views to `sheet` (the card), once, when the view loads.
    virtual void buildSheet(View& sheet) = 0;
    // Lays out the card's content for a card `width` points wide, from its top; answers
    // the height the content takes, the gap below it included.
    virtual double layoutSheet(double width) = 0;

    // The button that closes the sheet without doing anything (its Cancel or Done), once
    // built; Escape taps it. Default: none.
    [[nodiscard]] virtual Button* cancelButton() const { return nullptr; }
    // Whether a tap outside the card and a drag down close the sheet; off by default.
    void setClosesOnTapOutsideOrDragDown(bool closes) { closesOnTapOutsideOrDragDown_ = closes; }

    // The card, once the view has loaded.
    [[nodiscard]] View* sheet() const { return sheet_.get(); }

    void loadView() final;
    [[nodiscard]] Milliseconds presentationDuration() const final { return 250; }
    void applyPresentationState(View& view, bool onScreen) final;

private:
    void placeSheet(ContainerView& root);
    bool tapCancelButton();
    void followDrag(PanGestureRecognizer& drag);

    std::string identifier_;
    double topGap_;
    bool closesOnTapOutsideOrDragDown_ = false;
    std::shared_ptr<View> backdrop_;
    std::shared_ptr<View> sheet_;
};

}  // namespace platform
