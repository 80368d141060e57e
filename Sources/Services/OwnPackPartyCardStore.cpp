#include "Services/OwnPackPartyCardStore.h"

#include <algorithm>

#include "Platform/Foundation/Console.h"
#include "Services/OwnPackStore.h"

void OwnPackPartyCardStore::addCard(const std::string& packTitle, GameMode mode, const std::string& text)
{
    std::string problem;
    if (!OwnPackStore::shared().appendCard(packTitle, mode, text, &problem)) {
        platform::Console::print("Party: a phone's card for \"" + packTitle + "\" was not kept: " + problem);
        return;
    }
    added_.push_back({packTitle, mode, text});
}

std::vector<std::string> OwnPackPartyCardStore::cardsForNextGame(GameMode mode,
                                                                 const std::vector<std::string>& chosenPacks) const
{
    std::vector<std::string> texts;
    for (const auto& card : added_) {
        if (card.mode != mode) continue;
        const auto entry = OwnPackStore::entryFor(card.packTitle, mode);
        if (std::find(chosenPacks.begin(), chosenPacks.end(), entry) != chosenPacks.end()) continue;
        texts.push_back(card.text);
    }
    return texts;
}
