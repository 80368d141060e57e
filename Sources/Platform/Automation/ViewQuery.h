#pragma once

#include <cstddef>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace platform {

class View;

// Which view an automation command means: every given field must match; `index` picks
// one of the matches (0 first). Matches are listed in tree order, depth first, with
// subviews in drawing order (front-most last); hidden views count.
struct ViewQuery {
    std::optional<std::string> id;    // accessibility identifier
    std::optional<std::string> text;  // exact text of a label or button title
    std::optional<std::string> type;  // View::typeName()
    std::size_t index = 0;

    [[nodiscard]] static ViewQuery byId(std::string id, std::size_t index = 0);
    [[nodiscard]] static ViewQuery byText(std::string text, std::size_t index = 0);
    [[nodiscard]] static ViewQuery byType(std::string type, std::size_t index = 0);

    // Reads the query fields of a command. Nothing when the command has none of `id`,
    // `text`, `type`; an error text when one of them has the wrong type.
    [[nodiscard]] static std::variant<std::monostate, ViewQuery, std::string> fromCommand(
        const nlohmann::json& command);

    [[nodiscard]] bool matches(const View& view) const;
    // Every view of `root`'s tree (root included) that matches, in tree order.
    [[nodiscard]] std::vector<View*> allMatches(View& root) const;
    // The match at `index`, if there are that many.
    [[nodiscard]] View* find(View& root) const;

    // The query as the JSON object it was read from, for messages.
    [[nodiscard]] std::string description() const;

    // The text a view shows for `text` queries and tree nodes: a label's text or a
    // button's current title; nothing for other views.
    [[nodiscard]] static std::optional<std::string> shownText(const View& view);
};

}  // namespace platform
