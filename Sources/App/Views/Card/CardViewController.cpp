#include "App/Views/Card/CardViewController.h"

#include <algorithm>
#include <random>
#include <utility>

#include "App/PartyCoordinator.h"
#include "Platform/Desktop/ShareSheet.h"
#include "Platform/Foundation/MainQueue.h"
#include "Platform/Foundation/RandomSeeds.h"
#include "Platform/Rx/Observable.h"
#include "Platform/UI/Animation/Animation.h"
#include "Platform/UI/Core/AccessibilityTree.h"
#include "Platform/UI/Core/KeyCommand.h"
#include "Platform/UI/Core/Screen.h"
#include "Platform/UI/Gestures/SwipeGestureRecognizer.h"
#include "Platform/UI/Screens/AlertController.h"
#include "Platform/UI/Screens/NavigationController.h"
#include "Services/InterstitialAdService.h"
#include "Services/JsonManager.h"
#include "Services/PartyCardStore.h"
#include "Services/RemoteConfigManager.h"

using platform::Color;
using platform::Constraint;
using platform::scaled;

namespace {
constexpr platform::Milliseconds kButtonTapWindow = 300;
constexpr platform::Milliseconds kModalViewHideDelay = 2000;
constexpr double kSwipeUpDuration = 0.5;
constexpr double kSwipeUpDistance = 50;
constexpr double kCardWidthRatio = 0.94;
constexpr double kCardHeightRatio = 0.72;
// The footer line under the stack (scaled).
constexpr double kFooterHeight = 17;
// Cards whose text shows once a card leaves: the one that moves into the visible stack.
constexpr int kStackDepthBelowTop = 3;

// Card stack appearance: the waiting cards stick out above the top card (stacking below
// is off), up to kStackOffset points, each 2 % smaller than the card in front of it.
constexpr bool kStackingBelow = false;
constexpr double kStackOffset = 50;
constexpr double kStackScaleStep = 0.02;

// The trailing space separates the prefix from the card text, since speech and sharing simply
// concatenate the two.
const char* const kZarvishPrefix = "Zarvish ";
// The asset names run opposite to the state: the "mute" image goes with a speaker that is on, the
// "unmute" image with one that is off.
const char* const kSpeakerOnImage = "icon_speak_mute";
const char* const kSpeakerOffImage = "icon_speak_unmute";

// How far the footer's bottom sits above the bottom layout margin.
double footerRaise()
{
    // Used both for the footer's constraint and for the card height in sizeForCard. The two must
    // agree, or the cards would be sized against a footer position that is not the real one.
    return platform::Screen::main().isTall() ? 0 : scaled(5);
}
}  // namespace

// Only collaborators and the default random source are set here. Anything that needs weakSelf has
// to wait for setupViews or later, because shared_from_this works only once a shared_ptr owns the
// object.
CardViewController::CardViewController()
    : speechManager(TextToSpeechService::shared()),
      cardsViewModel(CardsViewModel::shared()),
      randomSource_(systemRandomSource())
{
}

CardViewController::~CardViewController() = default;

std::weak_ptr<CardViewController> CardViewController::weakSelf()
{
    // shared_from_this yields a pointer to a base type, hence the cast. Callbacks keep the weak
    // result and lock it when they run, so a pending timer, animation or alert action neither
    // keeps a closed screen alive nor touches a destroyed one.
    return std::static_pointer_cast<CardViewController>(shared_from_this());
}

// --- Views ------------------------------------------------------------------------------

const std::shared_ptr<platform::Button>& CardViewController::backViewButton()
{
    if (!backViewButton_) {
        backViewButton_ = std::make_shared<platform::Button>();
        backViewButton_->setImage(platform::Image::named("icon_back_left"));
        backViewButton_->setAccessibilityIdentifier("backViewButton");
        backViewButton_->setAccessibilityLabel("Back");
    }
    return backViewButton_;
}

const std::shared_ptr<platform::Label>& CardViewController::numberTopicsLabel()
{
    if (!numberTopicsLabel_) {
        numberTopicsLabel_ = std::make_shared<platform::Label>();
        numberTopicsLabel_->setFont(platform::Font::system(20, platform::FontWeight::Bold));
        numberTopicsLabel_->setTextColor(Color::white());
        numberTopicsLabel_->setAccessibilityIdentifier("numberTopicsLabel");
    }
    return numberTopicsLabel_;
}

const std::shared_ptr<CustomLabel>& CardViewController::nameApplabel()
{
    // The text is left unset because it depends on `isZarvish`; deal fills it in.
    if (!nameApplabel_) {
        nameApplabel_ = std::make_shared<CustomLabel>();
        nameApplabel_->setFont(platform::Font::system(36, platform::FontWeight::Heavy));
        nameApplabel_->setAccessibilityIdentifier("nameApplabel");
    }
    return nameApplabel_;
}

const std::shared_ptr<platform::View>& CardViewController::modalView()
{
    if (!modalView_) {
        modalView_ = std::make_shared<platform::View>();
        modalView_->setBackgroundColor(Color::clear());
        // It starts hidden because, once shown, it would swallow every touch on the screen. The
        // swipe handlers reveal it and requestInterstitial schedules its hiding.
        modalView_->setHidden(true);
        modalView_->setAccessibilityIdentifier("modalView");
    }
    return modalView_;
}

const std::shared_ptr<platform::CardStackView>& CardViewController::cardSwiper()
{
    if (!cardSwiper_) {
        cardSwiper_ = std::make_shared<platform::CardStackView>();
        cardSwiper_->setScrollEnabled(false);
        cardSwiper_->setSideSwipingEnabled(true);
        cardSwiper_->setVisibleCardCount(stackCardCount);
        cardSwiper_->setStackingBelow(kStackingBelow);
        cardSwiper_->setStackOffset(kStackOffset);
        cardSwiper_->setKeepsCardsAtTop(true);
        cardSwiper_->setScaleStep(kStackScaleStep);
        cardSwiper_->registerCell(CardCollectionViewCell::kReuseIdentifier,
                                  [] { return std::make_shared<CardCollectionViewCell>(); });
        cardSwiper_->setAccessibilityIdentifier("cardSwiper");
    }
    return cardSwiper_;
}

const std::shared_ptr<platform::Button>& CardViewController::speakButton()
{
    // Image and accessibility label are missing here because they follow the speaker state;
    // showSpeaker sets both together.
    if (!speakButton_) {
        speakButton_ = std::make_shared<platform::Button>();
        speakButton_->setAccessibilityIdentifier("speakButton");
    }
    return speakButton_;
}

const std::shared_ptr<platform::Button>& CardViewController::shareButton()
{
    if (!shareButton_) {
        shareButton_ = std::make_shared<platform::Button>();
        shareButton_->setImage(platform::Image::named("icon_card_share"));
        shareButton_->setAccessibilityIdentifier("shareButton");
        shareButton_->setAccessibilityLabel("Share");
    }
    return shareButton_;
}

const std::shared_ptr<platform::Label>& CardViewController::titlefooterLabel()
{
    if (!titlefooterLabel_) {
        titlefooterLabel_ = std::make_shared<platform::Label>("Swipe left/right for the next card");
        titlefooterLabel_->setFont(platform::Font::italicSystem(14));
        titlefooterLabel_->setTextColor(Color::white().withAlpha(0.5));
        titlefooterLabel_->setTextAlignment(platform::TextAlignment::Center);
        titlefooterLabel_->setAccessibilityIdentifier("titlefooterLabel");
    }
    return titlefooterLabel_;
}

// --- Set-up -----------------------------------------------------------------------------

void CardViewController::setupViews()
{
    BaseViewController::setupViews();
    const auto& root = view();
    const auto& margins = root->layoutMarginsGuide();
    // One copy of the ad settings serves both the banner and the constraint constants below, so
    // the two cannot disagree if the remote configuration changes in between.
    const AdsConfigModel ads = RemoteConfigManager::shared().currentAdsConfig();

    const auto& background = backgroundImageView();
    background->setImageNamed("image_bg2");
    root->addSubview(background);
    root->addSubview(backViewButton());
    root->addSubview(numberTopicsLabel());
    root->addSubview(nameApplabel());
    root->addSubview(cardSwiper());
    root->addSubview(shareButton());
    root->addSubview(speakButton());
    setupBanner(ads);
    // Added after the buttons and the stack so that it lies above them and can intercept their
    // touches. The footer label added next lies above it in turn.
    root->addSubview(modalView());
    root->addSubview(titlefooterLabel());

    // These two constraints are kept as members because their constants depend on the banner;
    // makeRoomForBanner receives the pair of values for each before they are activated with the
    // rest.
    numberTopicsTopConstraint_ = numberTopicsLabel()->topAnchor().equalTo(backViewButton()->bottomAnchor());
    cardSwiperBottomConstraint_ = cardSwiper()->bottomAnchor().equalTo(margins.bottomAnchor());
    makeRoomForBanner(
        {{numberTopicsTopConstraint_, scaled(30), scaled(76)}, {cardSwiperBottomConstraint_, -scaled(50), 0}}, ads);
    // Activation has to follow the addSubview calls, since constraints between views need a common
    // ancestor.
    Constraint::activate({
        background->topAnchor().equalTo(root->topAnchor()),
        background->bottomAnchor().equalTo(root->bottomAnchor()),
        background->leadingAnchor().equalTo(root->leadingAnchor()),
        background->trailingAnchor().equalTo(root->trailingAnchor()),

        backViewButton()->topAnchor().equalTo(margins.topAnchor()),
        backViewButton()->leadingAnchor().equalTo(root->leadingAnchor(), scaled(20)),
        backViewButton()->widthAnchor().equalToConstant(scaled(44)),
        backViewButton()->heightAnchor().equalToConstant(scaled(44)),

        numberTopicsTopConstraint_,
        numberTopicsLabel()->leadingAnchor().equalTo(root->leadingAnchor(), scaled(20)),
        numberTopicsLabel()->heightAnchor().equalToConstant(scaled(24)),

        nameApplabel()->topAnchor().equalTo(numberTopicsLabel()->bottomAnchor()),
        nameApplabel()->leadingAnchor().equalTo(root->leadingAnchor(), scaled(20)),
        nameApplabel()->trailingAnchor().equalTo(root->trailingAnchor(), -scaled(20)),
        nameApplabel()->heightAnchor().equalToConstant(scaled(43)),

        cardSwiper()->topAnchor().equalTo(nameApplabel()->bottomAnchor(), scaled(25)),
        cardSwiper()->leadingAnchor().equalTo(root->leadingAnchor()),
        cardSwiper()->trailingAnchor().equalTo(root->trailingAnchor()),
        cardSwiperBottomConstraint_,

        speakButton()->trailingAnchor().equalTo(root->trailingAnchor(), -scaled(20)),
        speakButton()->bottomAnchor().equalTo(margins.bottomAnchor(), -scaled(9)),
        speakButton()->widthAnchor().equalToConstant(scaled(50)),
        speakButton()->heightAnchor().equalToConstant(scaled(50)),

        shareButton()->trailingAnchor().equalTo(root->trailingAnchor(), -scaled(20)),
        shareButton()->bottomAnchor().equalTo(speakButton()->topAnchor(), -scaled(10)),
        shareButton()->widthAnchor().equalToConstant(scaled(50)),
        shareButton()->heightAnchor().equalToConstant(scaled(50)),

        modalView()->topAnchor().equalTo(root->topAnchor()),
        modalView()->bottomAnchor().equalTo(root->bottomAnchor()),
        modalView()->leadingAnchor().equalTo(root->leadingAnchor()),
        modalView()->trailingAnchor().equalTo(root->trailingAnchor()),

        titlefooterLabel()->leadingAnchor().equalTo(root->leadingAnchor(), scaled(20)),
        titlefooterLabel()->trailingAnchor().equalTo(root->trailingAnchor(), -scaled(20)),
        titlefooterLabel()->bottomAnchor().equalTo(margins.bottomAnchor(), -footerRaise()),
        titlefooterLabel()->heightAnchor().equalToConstant(scaled(kFooterHeight)),
    });

    const auto self = std::static_pointer_cast<CardViewController>(shared_from_this());
    cardSwiper()->setDataSource(std::shared_ptr<platform::CardStackViewDataSource>(self));
    cardSwiper()->setDelegate(std::shared_ptr<platform::CardStackViewDelegate>(self));
    // Dealing comes last: it reloads the stack, which needs its data source and delegate in place,
    // and it writes to labels and buttons.
    deal();
}

void CardViewController::setupRx()
{
    BaseViewController::setupRx();
    setupKeys();
    const auto weak = weakSelf();

    speakButton()
        ->tapPublisher()
        .throttle(kButtonTapWindow)
        .subscribe([weak](const platform::Unit&) {
            if (auto self = weak.lock()) self->toggleSpeaker();
        })
        .disposed(disposeBag);
    backViewButton()
        ->tapPublisher()
        .throttle(kButtonTapWindow)
        .subscribe([weak](const platform::Unit&) {
            if (auto self = weak.lock()) self->handleShowPopupCancleGame();
        })
        .disposed(disposeBag);
    shareButton()
        ->tapPublisher()
        .throttle(kButtonTapWindow)
        .subscribe([weak](const platform::Unit&) {
            if (auto self = weak.lock()) self->shareTopCard();
        })
        .disposed(disposeBag);

    setupRatingActions();

    followBannerConfig();
}

void CardViewController::viewDidAppear(bool animated)
{
    BaseViewController::viewDidAppear(animated);
    PartyCoordinator::gameDidChange();
}

void CardViewController::viewDidDisappear(bool animated)
{
    BaseViewController::viewDidDisappear(animated);
    PartyCoordinator::gameDidChange();
}

// --- Dealing ----------------------------------------------------------------------------

CardViewController::RandomSource CardViewController::systemRandomSource()
{
    // The engine sits behind a shared_ptr because std::function may be copied. All copies then
    // advance one sequence; an engine held by value would be duplicated and repeat the same
    // numbers.
    auto generator = std::make_shared<std::mt19937>(platform::RandomSeeds::next());
    return [generator](std::size_t low, std::size_t high) {
        return std::uniform_int_distribution<std::size_t>(low, high)(*generator);
    };
}

void CardViewController::shuffle(std::vector<std::string>& deck, const RandomSource& source)
{
    if (deck.size() < 2) return;
    // The bound is written as `position + 1 < size` so that nothing is subtracted from an unsigned
    // size. With A, B, C and draws of 2 and 2, the first step gives C, B, A and the second C, A,
    // B, which puts B on top.
    for (std::size_t position = 0; position + 1 < deck.size(); ++position) {
        const std::size_t chosen = source(position, deck.size() - 1);
        // A replaced source may return a position past the end; that draw is ignored and the card
        // stays where it is, instead of indexing outside the deck.
        if (chosen != position && chosen < deck.size()) std::swap(deck[position], deck[chosen]);
    }
}

void CardViewController::deal()
{
    for (const auto& name : nameFiles) {
        if (auto loaded = JsonManager::shared().loadJson(name)) {
            cards.insert(cards.end(), loaded->begin(), loaded->end());
        }
    }
    const auto added =
        PartyCardStore::shared().cardsForNextGame(isZarvish ? GameMode::Zarvish : GameMode::Tessarin, nameFiles);
    cards.insert(cards.end(), added.begin(), added.end());
    if (cards.empty()) {
        // The stack asks its data source only from its own calls; asking once here brings
        // the out-of-cards alert of the first after-change run.
        cardSwiper()->reloadData();
        return;
    }
    numberCard = static_cast<int>(cards.size());
    shuffle(cards, randomSource_);
    textCard = cards.back();
    nameApplabel()->setText(isZarvish ? "Zarvish" : "Tessarin");
    // Without the speech engine the speaker shows off and takes no taps; the stored
    // choice is kept for when the engine is back.
    const bool canSpeak = speechManager.isAvailable();
    speakButton()->setEnabled(canSpeak);
    showSpeaker(canSpeak && userDefaults.isSpeak().value());
    updateProgressText();
    cardSwiper()->reloadData();
}

void CardViewController::updateProgressText()
{
    // With 3 topics and 40 cards dealt, the text starts as "3 Topics, 1/40 cards".
    numberTopicsLabel()->setText(std::to_string(topics) + " Topics, " + std::to_string(numberCardSwipe) + "/" +
                                 std::to_string(numberCard) + " cards");
}

// --- The card stack ---------------------------------------------------------------------

int CardViewController::numberOfCards(platform::CardStackView&)
{
    // Posting lets the count be returned before the steps run. Some steps reload the stack, and
    // running them directly would re-enter it in the middle of its own query.
    platform::MainQueue::main().post([weak = weakSelf()] {
        if (auto self = weak.lock()) self->runAfterChangeSteps();
    });
    return static_cast<int>(cards.size());
}

std::shared_ptr<platform::CardStackCell> CardViewController::cellForCardAt(platform::CardStackView& stack, int index)
{
    auto dequeued = stack.dequeueReusableCell(CardCollectionViewCell::kReuseIdentifier, index);
    if (auto card = std::dynamic_pointer_cast<CardCollectionViewCell>(dequeued);
        card && index >= 0 && static_cast<std::size_t>(index) < cards.size()) {
        // The number dealt is passed, not the current deck size, so a cell's starting text colour
        // does not depend on how many cards have already gone. An index outside the deck leaves
        // the dequeued cell unconfigured.
        card->configure(cards[static_cast<std::size_t>(index)], index, numberCard);
    }
    return dequeued;
}

platform::Size CardViewController::sizeForCard(platform::CardStackView& stack)
{
    // At most kCardHeightRatio of the screen, and never taller than the stack's area
    // leaves below the waiting cards' edges (the card keeps to the stack's top), so that
    // the whole card, its bottom edge and corners included, is on screen; it also ends at
    // the latest at the footer line, which lies in the stack's area while banners are on
    // and would otherwise run across it.
    const platform::Rect bounds = view()->bounds();
    const double footerTop =
        bounds.height() - platform::Screen::main().layoutMargins().bottom - footerRaise() - scaled(kFooterHeight);
    const double aboveFooter = footerTop - stack.frame().y() - stack.stackOffset();
    const double room = std::min(stack.bounds().height() - stack.stackOffset(), aboveFooter);
    const double tallest = bounds.height() * kCardHeightRatio;
    const double height = room > 0 ? std::min(tallest, room) : tallest;
    return {bounds.width() * kCardWidthRatio, height};
}

void CardViewController::willSwipeCardAway(platform::CardStackView&, int index, platform::SwipeSide side)
{
    if (side == platform::SwipeSide::None) return;
    if (index < 0 || static_cast<std::size_t>(index) >= cards.size()) return;
    advanceCounter(index);
    if (isInterstitialRuleHolding()) modalView()->setHidden(false);
    cards.erase(cards.begin() + index);
    speakCard(index - 1);
    PartyCoordinator::gameDidChange();
}

void CardViewController::didSwipeCardAway(platform::CardStackView&, int index)
{
    // With indices 0 to 9 in the stack, removing 9 leaves 8, 7 and 6 visible, and 9 - 3 = 6 is the
    // one that has just come into view. Near the end of the deck the result turns negative and
    // nothing is done.
    showTextOfCard(index - kStackDepthBelowTop);
}

void CardViewController::showTextOfCard(int index)
{
    if (index < 0) return;
    if (auto* card = dynamic_cast<CardCollectionViewCell*>(cardSwiper()->cellForCard(index))) card->showText();
}

void CardViewController::advanceCounter(int index)
{
    // Index 0 is the last card of the deck, with none behind it. Skipping it keeps the counter at
    // N, so it does not go on to show 41/40.
    if (index == 0) return;
    ++numberCardSwipe;
    updateProgressText();
}

// --- After-change steps -----------------------------------------------------------------

void CardViewController::runAfterChangeSteps()
{
    if (cards.empty()) presentOutOfCards();
    if (!cards.empty()) updateTopCard();
    if (isInterstitialRuleHolding()) requestInterstitial();
    if (isGameRatingRuleHolding()) {
        userDefaults.isFirstPlayGame().setValue(false);
        showGameRatingPopup();
    }
    if (isCardFirst && !cards.empty()) showFirstCard();
    PartyCoordinator::gameDidChange();
}

void CardViewController::presentOutOfCards()
{
    // One alert at a time: a run that finds one up already leaves it.
    if (presentedViewController()) return;
    // There is no cancel action: with no cards left, the one choice ends the game.
    auto alert = std::make_shared<platform::AlertController>("Out Game", "Out of cards?");
    alert->addAction({"Yes", platform::AlertActionStyle::Default, [weak = weakSelf()] {
                          if (auto self = weak.lock()) self->quitGame();
                      }});
    present(std::move(alert), platform::Animated::Yes);
}

void CardViewController::updateTopCard()
{
    const int last = static_cast<int>(cards.size()) - 1;
    std::shared_ptr<CardCollectionViewCell> top;
    if (auto* shown = dynamic_cast<CardCollectionViewCell*>(cardSwiper()->cellForCard(last))) {
        top = std::static_pointer_cast<CardCollectionViewCell>(shown->shared_from_this());
    }
    // Assigned even when no cell was found, which clears a stale reference to a card that has
    // left. Sharing and the upward swipe then see no cell and not the wrong one.
    cell = top;
    // Taken from the deck, so it stays correct even while the stack has no cell for the top card.
    textCard = cards.back();
    if (!top) return;
    // A screen reader reads each card once as it comes on top.
    platform::View* text = top->textLabel().get();
    const bool shown = !top->textLabel()->text().empty();
    if (shown && (announcedDeckSize_ != cards.size() || platform::AccessibilityTree::focusedView() != text)) {
        // The deck size stands in for the identity of the top card, since every removal makes it
        // smaller. Two cards with the same text therefore still count as different ones.
        announcedDeckSize_ = cards.size();
        platform::AccessibilityTree::setFocus(text);
    }
    auto swipe = std::make_shared<platform::SwipeGestureRecognizer>(platform::SwipeDirection::Up);
    swipe->onAction = [weak = weakSelf()](platform::GestureRecognizer& recognizer) {
        if (auto self = weak.lock()) self->swipeDetected(recognizer);
    };
    // The recogniser goes on the cell, not on the stack, so only the top card answers an upward
    // swipe. The cell drops it again in prepareForReuse.
    top->addGestureRecognizer(std::move(swipe));
}

bool CardViewController::isInterstitialRuleHolding() const
{
    const auto interstital = RemoteConfigManager::shared().currentAdsConfig().interstital;
    // A count of 0 or below paces nothing (the rule would divide by it).
    if (!interstital.enable || interstital.count <= 0) return false;
    // With a count of 5 the rule holds at cards 5, 10 and 15; with a count of 1 it holds from the
    // first card on.
    return numberCardSwipe % interstital.count == 0;
}

bool CardViewController::isGameRatingRuleHolding() const
{
    const auto game = RemoteConfigManager::shared().currentRatingConfig().game;
    // The match is exact, and the counter starts at 1: a count of 0, or one larger than the deck,
    // never triggers the popup.
    return userDefaults.isFirstPlayGame().value() && game.enable && numberCardSwipe == game.count;
}

void CardViewController::requestInterstitial()
{
    // Speech is stopped first so that a card is not read out over the ad.
    speechManager.stopSpeaking();
    // The result is not used: an interstitial that cannot be shown changes nothing here.
    InterstitialAdService::shared()
        .showInterstitial(shared_from_this())
        .subscribe([](const bool&) {})
        .disposed(disposeBag);
    // The blocking view is hidden by this timer whatever the ad request reports, so touches come
    // back even when no ad appears.
    platform::MainQueue::main().postAfter(kModalViewHideDelay, [weak = weakSelf()] {
        if (auto self = weak.lock()) self->modalView()->setHidden(true);
    });
}

void CardViewController::showGameRatingPopup()
{
    setupRatingPopup();
    speechManager.stopSpeaking();
    showRatingPopup();
}

void CardViewController::showFirstCard()
{
    const int last = static_cast<int>(cards.size()) - 1;
    cardSwiper()->scrollToCard(last, platform::Animated::No);
    cardSwiper()->reloadData();
    // The reload above only posts another run, which starts after this method returns. It
    // therefore finds the flag cleared and does not reload again without end.
    isCardFirst = false;
    speakCard(last);
}

// --- Swipes, speech and buttons ---------------------------------------------------------

void CardViewController::swipeDetected(platform::GestureRecognizer& recognizer)
{
    const auto* swipe = dynamic_cast<const platform::SwipeGestureRecognizer*>(&recognizer);
    // The action receives the base type, so both kind and direction are checked before a card is
    // taken off.
    if (!swipe || swipe->direction() != platform::SwipeDirection::Up) return;
    swipeCardUp();
}

void CardViewController::swipeCardUp()
{
    if (cards.empty()) return;
    // The index is fixed now and handed to the completion, while the card stays in the deck until
    // the animation ends. removeCardSwipedUp checks it again because the deck may have shrunk
    // meanwhile.
    const std::size_t index = cards.size() - 1;
    const std::shared_ptr<CardCollectionViewCell> moving = cell.lock();
    platform::Animation::animate(
        kSwipeUpDuration,
        [&] {
            if (moving) moving->setCenter({moving->center().x, moving->center().y - kSwipeUpDistance});
        },
        [weak = weakSelf(), index](bool) {
            if (auto self = weak.lock()) self->removeCardSwipedUp(index);
        });
}

void CardViewController::removeCardSwipedUp(std::size_t index)
{
    if (index >= cards.size()) return;
    const int k = static_cast<int>(index);
    if (auto moved = cell.lock()) moved->setHidden(true);
    cards.erase(cards.begin() + k);
    cardSwiper()->deleteCards({k});
    advanceCounter(k);
    if (isInterstitialRuleHolding()) modalView()->setHidden(false);
    showTextOfCard(k - kStackDepthBelowTop);
    speakCard(k - 1);
    PartyCoordinator::gameDidChange();
}

void CardViewController::speakCard(int index)
{
    // The stored switch is read for each card, so a toggle applies from the next card on. The
    // range check covers the -1 that callers pass when the deck has run out.
    if (!userDefaults.isSpeak().value() || index < 0 || static_cast<std::size_t>(index) >= cards.size()) return;
    const std::string& card = cards[static_cast<std::size_t>(index)];
    speechManager.speak(isZarvish ? kZarvishPrefix + card : card);
}

void CardViewController::toggleSpeaker()
{
    // Speech stops whichever way the switch goes; turning it on does not read the current card,
    // only those that follow.
    speechManager.stopSpeaking();
    const bool wasOn = userDefaults.isSpeak().value();
    showSpeaker(!wasOn);
    userDefaults.isSpeak().setValue(!wasOn);
}

void CardViewController::showSpeaker(bool on)
{
    speakButton()->setImage(platform::Image::named(on ? kSpeakerOnImage : kSpeakerOffImage));
    speakButton()->setAccessibilityLabel(on ? "Speaker on" : "Speaker off");
}

void CardViewController::shareTopCard()
{
    const auto top = cell.lock();
    // The shared text is the one the label displays, with its first character lowercased, while
    // `textCard` only serves as a check that a card exists. The locked `top` keeps the label alive
    // while `shown` refers to its text.
    if (textCard.empty() || !top || top->textLabel()->text().empty()) return;
    const std::string& shown = top->textLabel()->text();
    platform::ShareSheet::shared().present({isZarvish ? kZarvishPrefix + shown : shown}, view().get());
}

void CardViewController::handleShowPopupCancleGame()
{
    auto alert = std::make_shared<platform::AlertController>("Quit Game", "Do you want to quit the game?");
    alert->addAction({"Sure", platform::AlertActionStyle::Default, [weak = weakSelf()] {
                          if (auto self = weak.lock()) self->quitGame();
                      }});
    alert->addAction({"No", platform::AlertActionStyle::Cancel, {}});
    present(std::move(alert), platform::Animated::Yes);
}

void CardViewController::quitGame()
{
    speechManager.stopSpeaking();
    // Outside a navigation stack there is nothing to pop, so only the speech stops.
    if (auto* navigation = navigationController()) navigation->pop(platform::Animated::Yes);
}

// --- Keys -------------------------------------------------------------------------------

void CardViewController::setupKeys()
{
    const auto weak = weakSelf();
    // Builds one key action per side. The action holds the screen weakly and returns false when
    // the screen is gone or no card could be swiped.
    const auto sideSwipe = [weak](platform::SwipeSide side) {
        return [weak, side] {
            auto self = weak.lock();
            return self && self->swipeTopCardBesides(side);
        };
    };
    const auto add = [this](platform::Key key, platform::KeyCommand::Action action) {
        addKeyCommand({key, platform::KeyModifiers::None, std::move(action)});
    };
    // Presenter remotes send Page Up and Page Down.
    for (const auto key : {platform::Key::Right, platform::Key::PageDown, platform::Key::Space})
        add(key, sideSwipe(platform::SwipeSide::Right));
    for (const auto key : {platform::Key::Left, platform::Key::PageUp}) add(key, sideSwipe(platform::SwipeSide::Left));
    add(platform::Key::Up, [weak] {
        auto self = weak.lock();
        auto* top = self ? self->cardSwiper()->topCardView() : nullptr;
        // The swipe is performed on the card view itself, so it reaches the recogniser that
        // updateTopCard attached and follows the same path as a finger.
        return top && platform::SwipeGestureRecognizer::performSwipe(*top, platform::SwipeDirection::Up);
    });
    add(platform::Key::Escape, [weak] {
        auto self = weak.lock();
        return self && self->backViewButton()->performTap();
    });
    add(*platform::keyForCharacter('S'), [weak] {
        auto self = weak.lock();
        return self && self->speakButton()->performTap();
    });
}

bool CardViewController::swipeTopCardBesides(platform::SwipeSide side)
{
    const auto& stack = cardSwiper();
    auto* top = stack->topCardView();
    // As a drag of the card would: only a card a touch could reach, only while side
    // swipes are on.
    if (!top || !stack->isSideSwipingEnabled() || !top->isReachableByTouch()) return false;
    stack->swipeTopCard(side);
    return true;
}
