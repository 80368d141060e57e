#pragma once

#include <functional>
#include <string>

#include "Platform/UI/Core/AccessibilityElement.h"

namespace platform {

class View;
class Window;

// What assistive tools see of a window: the views that have a role (View's accessibility
// role, name and traits), nested as their views are, with the plain views between them
// left out. A view is left out with its subviews when it is hidden, fully transparent,
// hidden from accessibility (View::setAccessibilityElementsHidden), outside what the
// window and its clipping ancestors show, or covered: a view drawn after it (not one of
// its ancestors) spans all of it and either is opaque or takes touches there (an
// alert's backdrop, a transparent view that holds touches back). Controls are leaves;
// a label without text is left out.
//
// The accessibility host bridge and the automation driver's `accessible` build it; it
// costs nothing while neither asks. Main thread only.
class AccessibilityTree {
public:
    // The window as a frame named `name`, with its elements.
    [[nodiscard]] static AccessibilityElement build(Window& window, std::string name);
    // The elements at and below `root`, as the whole window's tree has them (covered
    // views out); the root's own element when it has a role, else a role-less element
    // holding them.
    [[nodiscard]] static AccessibilityElement buildSubtree(View& root);

    // The accessibility focus: the view a screen reader should read now (the control the
    // keyboard focus is on, new content such as a card coming on top). Setting it tells
    // `onFocusChange`; nothing (or a view that goes) clears it.
    static void setFocus(View* view);
    [[nodiscard]] static View* focusedView();
    // Told each time the focus is set, also to the same view again (new content to read).
    // Set by the host's bridge; one listener.
    static void setFocusListener(std::function<void(View*)> listener);

    // An element's action (AccessibilityElement::action) as a tool takes it: what a tap at
    // the view's centre does, a touch down and up sent through its window at the current
    // time, so hit testing, the recognisers and the control's own throttling all apply.
    // Answers false, sending nothing, when a touch there would not reach the view
    // (View::isReachableByTouch).
    static bool performAction(View& view);
};

}  // namespace platform
