#pragma once

#include "Platform/UI/Core/View.h"
#include "Platform/UI/Graphics/BezierPath.h"

// Rounds the chosen corners of `view` with `radius` by installing a mask built from the
// view's bounds as they are now (call it again after the bounds change).
void roundCorners(platform::View& view, platform::RectCorner corners, double radius);
