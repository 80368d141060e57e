#pragma once

#include <nlohmann/json.hpp>
#include <vector>

namespace platform {

class View;

// The automation driver's description of a view:
//
//   {"type":"Label","id":"titleLabel","frame":[x,y,w,h],"hidden":false,"alpha":1,
//    "text":"Hello","textColor":"#FFFFFF","background":"#111111","image":"icon",
//    "selected":false,"enabled":true,"children":[...]}
//
// `frame` is the bounding box of the view's bounds in window points; colours are
// `Color::hexString`. `text`, `textColor` (labels, button titles), `image` (image views,
// buttons with an image), `selected` and `enabled` (buttons) appear only where they
// apply; a view adds fields of its own through `View::describe`.
class ViewNode {
  public:
    [[nodiscard]] static nlohmann::json describe(const View& view);
    // The node with the nodes of its subviews, in drawing order, under "children".
    [[nodiscard]] static nlohmann::json describeTree(const View& view);

    // The subviews the driver shows under `view`, in drawing order: all of them, except
    // that a button's own title label and image view are part of the button's node.
    [[nodiscard]] static std::vector<View*> children(const View& view);
};

}  // namespace platform
