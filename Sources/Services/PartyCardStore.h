#pragma once

#include <string>
#include <vector>

#include "Services/GameMode.h"

// Where the cards that guests add from their phones go: a pack of the player's own,
// titled `packTitle` ("Tonight"), among the own packs of `mode`, created with its first
// card. The text has been checked already (trimmed, not blank, no control character, not
// too long). Main thread only.
class PartyCardStore {
public:
    static constexpr const char* kTonightTitle = "Tonight";

    virtual ~PartyCardStore() = default;

    virtual void addCard(const std::string& packTitle, GameMode mode, const std::string& text) = 0;
    // The cards a new game of `mode` deals beside those of the packs chosen for it (their
    // data entries: CategoryModel::data).
    [[nodiscard]] virtual std::vector<std::string> cardsForNextGame(
        GameMode mode, const std::vector<std::string>& chosenPacks) const = 0;

    // The process's store: an OwnPackPartyCardStore unless one was put in its place
    // (SharedInstances::replaceForTesting<PartyCardStore>).
    [[nodiscard]] static PartyCardStore& shared();
};
