#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "App/Bases/BaseViewController.h"
#include "App/Views/PlayButton.h"
#include "Platform/UI/Layout/Constraint.h"
#include "Platform/UI/Lists/CollectionView.h"
#include "Platform/UI/Screens/FocusGroup.h"
#include "Services/CategoryModel.h"
#include "Services/OwnPackModel.h"
#include "Services/UserDefaultService.h"

// What the two pack selection screens share: a two-column grid of the mode's packs under
// a header, taps that toggle packs, the running totals on a floating play button, and
// play, which opens the card screen with the card files of the selection. The selection
// lives as long as the screen (nothing of it is stored) and is not cleared by playing.
// The twins differ in their pack file, their mode name and their appearance handling.
class PackSelectionViewController : public BaseViewController,
                                    public platform::CollectionViewDataSource,
                                    public platform::CollectionViewDelegate {
public:
    // Play taps acting closer together than this collapse into the latest one.
    static constexpr platform::Milliseconds kPlayTapWindow = 300;

    // Builds the screen a play tap pushes from the selection's card files, whether the
    // mode is Zarvish and the number of selected packs.
    using CardScreenFactory = std::function<std::shared_ptr<platform::ViewController>(
        const std::vector<std::string>& nameFiles, bool isZarvish, int topics)>;

    ~PackSelectionViewController() override;

    [[nodiscard]] std::string typeName() const override { return "PackSelectionViewController"; }

    // The container of the pack grid; clips its content.
    const std::shared_ptr<platform::View>& contentView();
    // Built in the view set-up.
    std::shared_ptr<platform::CollectionView> categoriesCollectionView;
    const std::shared_ptr<PlayButton>& playButton();
    UserDefaultService& userDefault;
    // The packs of this mode, as loaded.
    std::vector<CategoryModel> categories;
    // The player's own packs of this mode (OwnPackStore), shown as a second section, "My
    // packs", while there is one; loaded again at each change of the store.
    std::vector<CategoryModel> ownCategories;
    // Ids of the selected packs, in the order they were selected; no id twice.
    std::vector<std::string> categoriesIDs;
    // Each selected pack's `data`, appended in selection order.
    std::vector<std::string> nameFiles;
    // The sum of the selected packs' card counts as their tiles last computed them.
    int numberCard = 0;

    // What play pushes; a new CardViewController unless replaced.
    CardScreenFactory makeCardScreen;

    // The keyboard focus over the tiles, then the play button: Tab, Shift+Tab and the
    // arrow keys move it, Space and Return tap what it is on. Made in the view set-up.
    [[nodiscard]] platform::FocusGroup* focusGroup() const { return focus_.get(); }

    // --- The grid ---------------------------------------------------------------------
    [[nodiscard]] int numberOfSections(platform::CollectionView& collectionView) override;
    [[nodiscard]] int numberOfItemsInSection(platform::CollectionView& collectionView, int section) override;
    [[nodiscard]] std::shared_ptr<platform::CollectionViewCell> cellForItemAt(platform::CollectionView& collectionView,
                                                                              platform::IndexPath indexPath) override;
    [[nodiscard]] std::shared_ptr<platform::CollectionReusableView> viewForSupplementaryElement(
        platform::CollectionView& collectionView, platform::SupplementaryKind kind,
        platform::IndexPath indexPath) override;
    // The bundled packs' section ends close above "My packs", which keeps the room at the
    // grid's end that the play button floats over.
    [[nodiscard]] std::optional<platform::EdgeInsets> insetForSectionAt(platform::CollectionView& collectionView,
                                                                        int section) override;
    // Toggles the pack at the tapped index.
    void didSelectItemAt(platform::CollectionView& collectionView, platform::IndexPath indexPath) override;

    // Asks, with an alert, whether to remove `pack`, one of "My packs", and removes it
    // (from the selection too) when the player says so.
    void confirmRemoval(const CategoryModel& pack);

protected:
    PackSelectionViewController(std::string packFileName, std::string modeName, bool isZarvish);

    void setupViews() override;
    void setupRx() override;

private:
    void loadCategories();
    void loadOwnCategories();
    [[nodiscard]] const CategoryModel* packAt(platform::IndexPath indexPath) const;
    [[nodiscard]] std::optional<std::size_t> focusedOwnItem() const;
    void deselect(const CategoryModel& pack, int cards);
    void updatePlayButton();
    void play();
    void setupFocus();
    [[nodiscard]] platform::FocusGroup::Targets focusTargets() const;
    [[nodiscard]] static CardScreenFactory defaultCardScreenFactory();

    const std::string packFileName_;
    const std::string modeName_;
    const bool isZarvish_;
    const GameMode mode_;
    std::shared_ptr<platform::View> contentView_;
    std::shared_ptr<PlayButton> playButton_;
    platform::Constraint contentTop_;
    std::unique_ptr<platform::FocusGroup> focus_;
};
