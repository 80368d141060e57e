#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "App/Bases/BaseViewController.h"
#include "App/Views/Card/CardCollectionViewCell.h"
#include "App/Views/Card/CardsViewModel.h"
#include "App/Views/CustomLabel.h"
#include "Platform/Rx/Disposable.h"
#include "Platform/UI/Core/GestureRecognizer.h"
#include "Platform/UI/Layout/Constraint.h"
#include "Platform/UI/Lists/CardStackView.h"
#include "Services/AdsConfigModel.h"
#include "Services/TextToSpeechService.h"

// The game: deals every card of `nameFiles` into one shuffled deck and shows it as a
// stack swiped one card at a time (left, right or up; also by keys, see setupKeys),
// with a progress counter, the top card read aloud while the speaker switch is on and
// shared as text, and an alert when the deck is used up.
//
// The pack screen sets `nameFiles`, `isZarvish` and `topics`, then pushes the screen;
// the game ends with the screen popping itself. It is the data source and delegate of
// its `cardSwiper`: each count query of the stack posts one run of the after-change
// steps to the main queue (out of cards, top card, interstitial, rating popup, first
// card), which run later in posting order with the state of that moment.
class CardViewController : public BaseViewController,
                           public platform::CardStackViewDataSource,
                           public platform::CardStackViewDelegate {
public:
    // A position chosen uniformly from `low` to `high`, both included.
    using RandomSource = std::function<std::size_t(std::size_t low, std::size_t high)>;

    CardViewController();
    ~CardViewController() override;

    [[nodiscard]] std::string typeName() const override { return "CardViewController"; }

    // --- Game state ---------------------------------------------------------------------
    // The cell of the card on top of the stack, as the last after-change run found it.
    std::weak_ptr<CardCollectionViewCell> cell;
    TextToSpeechService& speechManager;
    std::shared_ptr<CardsViewModel> cardsViewModel;
    // The text of the card on top, as stored in the deck.
    std::string textCard;
    const int stackCardCount = 3;
    // The deck; the card on top is the last one.
    std::vector<std::string> cards;
    // N, the number of cards dealt.
    int numberCard = 0;
    // k, the 1-based position in the deck of the card on top.
    int numberCardSwipe = 1;
    // Set by the pack screen before the screen loads.
    std::vector<std::string> nameFiles;
    int topics = 0;
    bool isZarvish = true;
    bool isCardFirst = true;

    // --- Views (built on first use) -------------------------------------------------------
    const std::shared_ptr<platform::Button>& backViewButton();
    const std::shared_ptr<platform::Label>& numberTopicsLabel();
    const std::shared_ptr<CustomLabel>& nameApplabel();
    // Transparent, over the whole screen; while shown it takes every touch.
    const std::shared_ptr<platform::View>& modalView();
    const std::shared_ptr<platform::CardStackView>& cardSwiper();
    const std::shared_ptr<platform::Button>& speakButton();
    const std::shared_ptr<platform::Button>& shareButton();
    const std::shared_ptr<platform::Label>& titlefooterLabel();

    // The shuffle's source of positions; the system's random source unless replaced
    // (before the view loads).
    void setRandomSource(RandomSource source) { randomSource_ = std::move(source); }
    // A generator of its own, seeded from platform::RandomSeeds (so that a run with a
    // fixed seed, the tour, deals the same decks every time).
    [[nodiscard]] static RandomSource systemRandomSource();
    // Shuffles `deck` in place, uniformly: each position from the first to the
    // second-last is swapped with one drawn from it to the last (Fisher–Yates).
    static void shuffle(std::vector<std::string>& deck, const RandomSource& source);

    // The back button's action: the quit alert.
    void handleShowPopupCancleGame();
    // The up-swipe recogniser's action: takes the top card off upwards.
    void swipeDetected(platform::GestureRecognizer& recognizer);
    // Flings the top card out to `side`, as a drag of it would, and only when a touch
    // could reach it (not under an alert, an ad or `modalView`); answers whether it did.
    // The side-swipe keys and the phones of a party swipe through this.
    bool swipeTopCardBesides(platform::SwipeSide side);

    // --- The card stack ------------------------------------------------------------------
    [[nodiscard]] int numberOfCards(platform::CardStackView& stack) override;
    [[nodiscard]] std::shared_ptr<platform::CardStackCell> cellForCardAt(platform::CardStackView& stack,
                                                                         int index) override;
    [[nodiscard]] platform::Size sizeForCard(platform::CardStackView& stack) override;
    void willSwipeCardAway(platform::CardStackView& stack, int index, platform::SwipeSide side) override;
    void didSwipeCardAway(platform::CardStackView& stack, int index) override;

protected:
    void setupViews() override;
    void setupRx() override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

    // Where an interstitial is asked for when the interstitial rule holds in an
    // after-change run: stops speech, shows the ad, and hides `modalView` 2 seconds later.
    virtual void requestInterstitial();
    // Where the in-game rating popup is shown, once "isFirstPlayGame" has been cleared:
    // stops speech and shows the popup.
    virtual void showGameRatingPopup();

private:
    void deal();
    void runAfterChangeSteps();
    void presentOutOfCards();
    void updateTopCard();
    void showFirstCard();
    [[nodiscard]] bool isInterstitialRuleHolding() const;
    [[nodiscard]] bool isGameRatingRuleHolding() const;

    // Takes the top card off upwards: moves it up, then removes it.
    void swipeCardUp();
    void removeCardSwipedUp(std::size_t index);
    // Advances the counter for the card at `index` leaving the top.
    void advanceCounter(int index);
    void updateProgressText();
    void showTextOfCard(int index);
    void speakCard(int index);
    void shareTopCard();
    void toggleSpeaker();
    void quitGame();
    // Right, Page Down and Space swipe right; Left and Page Up swipe left; Up swipes
    // up; Escape taps the back button and S the speaker button, each through the
    // control's own tap, so the touch's rules and throttles hold.
    void setupKeys();
    void showSpeaker(bool on);
    [[nodiscard]] std::weak_ptr<CardViewController> weakSelf();

    RandomSource randomSource_;

    std::shared_ptr<platform::Button> backViewButton_;
    std::shared_ptr<platform::Label> numberTopicsLabel_;
    std::shared_ptr<CustomLabel> nameApplabel_;
    std::shared_ptr<platform::View> modalView_;
    std::shared_ptr<platform::CardStackView> cardSwiper_;
    std::shared_ptr<platform::Button> speakButton_;
    std::shared_ptr<platform::Button> shareButton_;
    std::shared_ptr<platform::Label> titlefooterLabel_;

    // The constants the banner setting moves.
    platform::Constraint numberTopicsTopConstraint_;
    platform::Constraint cardSwiperBottomConstraint_;
    // The deck size when the card on top was last handed to the accessibility focus.
    std::size_t announcedDeckSize_ = 0;
};
