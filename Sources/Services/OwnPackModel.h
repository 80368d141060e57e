#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "Services/GameMode.h"

// The first thing wrong with a pack file, where a text editor shows it: the file's name,
// its 1-based line and its 1-based column in characters (code points).
struct OwnPackProblem {
    std::string file;
    int line = 1;
    int column = 1;
    std::string message;

    // "FILE:LINE:COLUMN: MESSAGE"
    [[nodiscard]] std::string description() const;
    friend bool operator==(const OwnPackProblem&, const OwnPackProblem&) = default;
};

// One pack of the player's own, as written in a file.
//
// The text form: UTF-8; the first non-empty line is the title, every further non-empty
// line one card; lines starting with "#" are comments; "mode: zarvish" or
// "mode: tessarin" before the first card names the mode. Lines are trimmed; CRLF line
// ends and a byte order mark are accepted.
//
// The JSON form (a file whose name ends in ".json"): the game's card file, an array of
// card texts, titled after the file's name; or an object with "title", an optional
// "mode" and "cards", which is also how the game stores the pack.
//
// Either way the checker's rules apply: valid UTF-8, no control characters, a title of
// at most kMaximumTitleLength characters, 1 to kMaximumCards cards of at most
// kMaximumCardLength characters each.
struct OwnPackModel {
    static constexpr std::size_t kMaximumFileBytes = 4 * 1024 * 1024;
    static constexpr std::size_t kMaximumCards = 10'000;
    static constexpr std::size_t kMaximumCardLength = 300;
    static constexpr std::size_t kMaximumTitleLength = 60;

    std::string title;
    // Nothing: the file does not say; the importer picks the mode shown.
    std::optional<GameMode> mode;
    std::vector<std::string> cards;

    friend bool operator==(const OwnPackModel&, const OwnPackModel&) = default;

    using Parsed = std::variant<OwnPackModel, OwnPackProblem>;
    // The pack in `contents`, read as the file `fileName` (its name decides the form and
    // titles a bare card array; it is also the problem's file).
    [[nodiscard]] static Parsed parse(std::string_view contents, const std::string& fileName);
    // The pack in the file at `path`; a file that is missing, not a regular file or above
    // kMaximumFileBytes is a problem at line 1, column 1.
    [[nodiscard]] static Parsed read(const std::filesystem::path& path);

    // What breaks the rules in one card's text (already trimmed), as a sentence; nothing
    // when it is a valid card.
    [[nodiscard]] static std::optional<std::string> cardProblem(std::string_view card);

    // The stored JSON object form: {"title":...,"mode":...,"cards":[...]}.
    [[nodiscard]] std::string storedForm() const;
    // A pack in the stored form, decoded strictly but without the checker's rules, which
    // it passed when it was stored (a tile and a deal read it again each time); nothing,
    // with `problem` saying why, when it is not one.
    [[nodiscard]] static std::optional<OwnPackModel> decodeStored(std::string_view text,
                                                                  std::string* problem = nullptr);
};
