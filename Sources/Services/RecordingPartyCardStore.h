#pragma once

#include <string>
#include <vector>

#include "Services/PartyCardStore.h"

// Records the cards it is given and deals none of them.
class RecordingPartyCardStore final : public PartyCardStore {
public:
    struct Card {
        std::string packTitle;
        GameMode mode;
        std::string text;
        friend bool operator==(const Card&, const Card&) = default;
    };

    void addCard(const std::string& packTitle, GameMode mode, const std::string& text) override
    {
        added.push_back({packTitle, mode, text});
    }
    [[nodiscard]] std::vector<std::string> cardsForNextGame(GameMode, const std::vector<std::string>&) const override
    {
        return {};
    }

    std::vector<Card> added;
};
