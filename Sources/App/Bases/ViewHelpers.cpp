/*
 * Turns a view's present bounds into a rounded mask path for it.
 */
#include "App/Bases/ViewHelpers.h"

void roundCorners(platform::View& view, platform::RectCorner corners, double radius)
{
    view.setMaskPath(platform::BezierPath::roundedRect(view.bounds(), corners, radius));
}
