#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/Rx/PublishRelay.h"
#include "Platform/Rx/Unit.h"
#include "Services/CategoryModel.h"
#include "Services/OwnPackModel.h"

// The packs of the player's own, one file each in the data folder's "Packs" folder, in
// the stored form of OwnPackModel. A pack is known by its title (compared ignoring case)
// and its mode: saving a pack with the title of one of the same mode replaces it. Every
// write is atomic, so a crash leaves the old pack or the new one. Nothing is cached:
// every read goes to the disk, as the bundled card files are read. One shared instance,
// which removes what a write killed half way left behind; main thread only.
//
// To the pack grids an own pack is a CategoryModel whose `data` names one entry,
// "Packs/" followed by its file's stem, which JsonManager::loadJson resolves here.
class OwnPackStore {
public:
    static constexpr std::string_view kDataPrefix = "Packs/";

    [[nodiscard]] static OwnPackStore& shared();

    // AppPaths::dataDirectory() / "Packs".
    [[nodiscard]] static std::filesystem::path folder();

    // The packs of `mode` as tiles, ordered by title; a stored file that cannot be read
    // is moved aside (NAME.unreadable) with one console line.
    [[nodiscard]] std::vector<CategoryModel> categories(GameMode mode) const;
    // The pack the data entry `entry` ("Packs/STEM") names, if it is stored.
    [[nodiscard]] std::optional<OwnPackModel> pack(std::string_view entry) const;
    // The stored pack of `mode` titled `title` (ignoring case), if there is one.
    [[nodiscard]] std::optional<OwnPackModel> pack(std::string_view title, GameMode mode) const;
    // Whether `entry` is an own pack's data entry (whether or not it is stored).
    [[nodiscard]] static bool isOwnEntry(std::string_view entry) { return entry.starts_with(kDataPrefix); }

    // Stores `pack` (its mode set), replacing the one of its title and mode. Answers
    // whether it is on the disk; otherwise `problem` says why and nothing changed.
    bool save(const OwnPackModel& pack, std::string* problem = nullptr);
    // Removes the pack that the data entry `entry` names; answers whether one went.
    bool remove(std::string_view entry);

    // Adds `card` (trimmed; the pack rules apply) at the end of the pack of `mode` titled
    // `title`, making the pack with this one card when there is none yet, and saves it as
    // `save` does. Answers whether the card is stored; otherwise `problem` says why.
    bool appendCard(std::string_view title, GameMode mode, std::string_view card, std::string* problem = nullptr);

    // Fires after each change that `save`, `remove` and `appendCard` made.
    [[nodiscard]] platform::Observable<platform::Unit> changedPublisher() const { return changed_.asObservable(); }

    // The data entry of the pack of `mode` titled `title`.
    [[nodiscard]] static std::string entryFor(std::string_view title, GameMode mode);

private:
    [[nodiscard]] static std::filesystem::path pathOf(std::string_view entry);

    platform::PublishRelay<platform::Unit> changed_;
};
