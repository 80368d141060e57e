#pragma once

#include <string>
#include <vector>

#include "Services/PartyCardStore.h"

// Keeps each phone's card in the player's own pack of its title and mode (OwnPackStore:
// saved, shown under "My packs" and there after a restart), and deals the cards of this
// run into each later game of that mode, unless the game has the pack among its chosen
// ones already.
class OwnPackPartyCardStore final : public PartyCardStore {
public:
    void addCard(const std::string& packTitle, GameMode mode, const std::string& text) override;
    [[nodiscard]] std::vector<std::string> cardsForNextGame(GameMode mode,
                                                            const std::vector<std::string>& chosenPacks) const override;

private:
    struct Added {
        std::string packTitle;
        GameMode mode;
        std::string text;
    };
    std::vector<Added> added_;
};
