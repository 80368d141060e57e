#pragma once

#include <string>
#include <utility>
#include <vector>

#include "Services/PartyCardStore.h"

// Keeps the phones' cards for as long as the process runs, and deals every card of a mode
// into each later game of that mode, in the order they came.
class MemoryPartyCardStore final : public PartyCardStore {
public:
    void addCard(const std::string& packTitle, GameMode mode, const std::string& text) override;
    [[nodiscard]] std::vector<std::string> cardsForNextGame(GameMode mode) const override;

    // The cards of one pack, oldest first.
    [[nodiscard]] std::vector<std::string> cards(const std::string& packTitle, GameMode mode) const;

private:
    std::vector<std::pair<std::pair<std::string, GameMode>, std::string>> cards_;
};
