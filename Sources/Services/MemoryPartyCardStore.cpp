#include "Services/MemoryPartyCardStore.h"

void MemoryPartyCardStore::addCard(const std::string& packTitle, GameMode mode, const std::string& text)
{
    cards_.push_back({{packTitle, mode}, text});
}

std::vector<std::string> MemoryPartyCardStore::cardsForNextGame(GameMode mode) const
{
    std::vector<std::string> texts;
    for (const auto& [pack, text] : cards_) {
        if (pack.second == mode) texts.push_back(text);
    }
    return texts;
}

std::vector<std::string> MemoryPartyCardStore::cards(const std::string& packTitle, GameMode mode) const
{
    std::vector<std::string> texts;
    for (const auto& [pack, text] : cards_) {
        if (pack.first == packTitle && pack.second == mode) texts.push_back(text);
    }
    return texts;
}
