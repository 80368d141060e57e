#pragma once

#include <functional>
#include <nlohmann/json.hpp>
#include <string>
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
// apply; cells of collections, tables and card stacks carry their item `index`. Kinds
// of view the driver does not know by class take part through a describer.
class ViewNode {
public:
    // What the driver learns from the code that made a kind of view it does not know
    // (a view of the application, of a test). Each function answers for the views it
    // knows and leaves the others alone.
    struct Describer {
        // Adds the view's own fields to its node ("selected" of a tile).
        std::function<void(const View& view, nlohmann::json& node)> addFields;
        // Whether the view counts as the top card of a card stack: the default target of
        // the driver's `swipe`.
        std::function<bool(const View& view)> isTopCard;
    };
    // Installs `describer` under `name`, replacing one installed under that name before.
    // Describers live for the process; install them before a session starts.
    static void setDescriber(const std::string& name, Describer describer);

    // Whether `view` is the top card of a card stack (see Describer::isTopCard).
    [[nodiscard]] static bool isTopCard(const View& view);

    [[nodiscard]] static nlohmann::json describe(const View& view);
    // The node with the nodes of its subviews, in drawing order, under "children".
    [[nodiscard]] static nlohmann::json describeTree(const View& view);

    // The subviews the driver shows under `view`, in drawing order: all of them, except
    // that a button's own title label and image view are part of the button's node.
    [[nodiscard]] static std::vector<View*> children(const View& view);
};

}  // namespace platform
