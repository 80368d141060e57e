#pragma once

#include <memory>
#include <string>

#include "Platform/UI/Controls/ImageView.h"
#include "Platform/UI/Controls/Label.h"
#include "Platform/UI/Lists/CardStackCell.h"

// One card of the game's deck: a rainbow border 4 scaled points wide around a dark
// card with the fire icon in its middle and the card's text at its top left.
class CardCollectionViewCell : public platform::CardStackCell {
public:
    static constexpr const char* kReuseIdentifier = "CardCollectionViewCell";

    CardCollectionViewCell();

    [[nodiscard]] std::string typeName() const override { return "CardCollectionViewCell"; }

    // Fills the cell.
    const std::shared_ptr<platform::View>& gradientView();
    // The dark card inside the rainbow border.
    const std::shared_ptr<platform::View>& containerView();
    const std::shared_ptr<platform::Label>& textLabel();
    const std::shared_ptr<platform::ImageView>& iconFireImage();

    // Shows the card at `index` of a deck of `numberCard` cards dealt: its text with the
    // first character lowercased, readable (white) only for the last four cards of the
    // deck as dealt; the others are drawn in the card's own colour until `showText`.
    void configure(const std::string& card, int index, int numberCard);
    // Makes the text readable (white), for a card that moved into the visible stack.
    void showText();

    // `text` with its first character lowercased and the rest unchanged.
    [[nodiscard]] static std::string displayText(const std::string& text);

    // Drops the up-swipe recognisers the screen attached while the cell showed another card.
    void prepareForReuse() override;

protected:
    // Lays out the border, card, icon and text, and renews the rainbow.
    void layoutContent() override;

private:
    std::shared_ptr<platform::View> gradientView_;
    std::shared_ptr<platform::View> containerView_;
    std::shared_ptr<platform::Label> textLabel_;
    std::shared_ptr<platform::ImageView> iconFireImage_;
};
