#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "App/Views/Party/PartyCornerView.h"
#include "Platform/Party/PartyServer.h"
#include "Platform/UI/Core/Window.h"
#include "Services/PartyCardStore.h"

class CardViewController;

// Lets the guests' phones join the game: while it is on, a party server (PartyServer)
// serves the phone page, the window's top right corner shows its address as a QR code
// with the number of phones joined, and every change of the game is sent to the phones
// as a state frame. A phone may swipe the top card, the same step as a swipe on the big
// screen (SwipeSide::Left or Right through CardViewController::swipeTopCardBesides, under
// the same rules; the interstitials and the rating popup come on the big screen), and add
// a card to the "Tonight" pack of the current mode (PartyCardStore). Off by default.
// Main thread only; one shared instance, built at launch.
//
// The phones' messages are JSON objects: {"type":"swipe","direction":"left"|"right"} and
// {"type":"add","text":"..."}. The game answers {"type":"state", ...} to all (see
// stateFrame) and {"type":"added"} or {"type":"refused","reason":"..."} to a card's sender.
class PartyCoordinator {
public:
    using ServerFactory = std::function<std::unique_ptr<platform::PartyServer>()>;

    // A card's text, once trimmed, is at most this many characters.
    static constexpr std::size_t kMaximumCardCharacters = 200;
    // The deployment setting of the port; without it the system chooses one.
    static constexpr const char* kPortSetting = "PartyPort";

    [[nodiscard]] static PartyCoordinator& shared();
    // Tells the phones what changed in the game, if phones may join; builds nothing.
    static void gameDidChange();

    PartyCoordinator();
    ~PartyCoordinator();
    PartyCoordinator(const PartyCoordinator&) = delete;
    PartyCoordinator& operator=(const PartyCoordinator&) = delete;

    // Gives `window` the context menu entry "Let phones join" with its shortcut Ctrl+J
    // (toggle), and Escape (off, only while on, before any screen sees it); the corner is
    // shown on it.
    void attach(const std::shared_ptr<platform::Window>& window);

    // "Let phones join", the window's action: on when off, off when on.
    void toggle();
    // Answers whether phones can join now; a console line says why not.
    bool turnOn();
    // Closes every phone's page ("closed") and stops listening.
    void turnOff();
    [[nodiscard]] bool isOn() const { return server_ != nullptr; }
    // The address the corner shows, while on.
    [[nodiscard]] std::optional<std::string> url() const;
    [[nodiscard]] std::size_t phones() const;

    // The server that `turnOn` starts: the party module's unless replaced (tests).
    void setServerFactory(ServerFactory factory) { serverFactory_ = std::move(factory); }

    // What the phones are shown now: the game on top of the window's navigation, if any.
    [[nodiscard]] std::string stateFrame() const;
    // The game the phones play along with: the card screen on top of the window, if any.
    [[nodiscard]] CardViewController* currentGame() const;
    // The mode of that game, else of the pack selection tab shown.
    [[nodiscard]] GameMode currentMode() const;

    // A card text from a phone, trimmed; nothing (with the reason) when it is blank, holds
    // a control character or is longer than kMaximumCardCharacters.
    [[nodiscard]] static std::optional<std::string> checkedCardText(const std::string& text, std::string* reason);

    [[nodiscard]] const std::shared_ptr<PartyCornerView>& cornerView() const { return corner_; }

private:
    void refresh();
    void receive(platform::PhoneId phone, const std::string& message);
    void addCard(platform::PhoneId phone, const std::string& text);
    void showCorner(const std::string& address);

    ServerFactory serverFactory_;
    std::weak_ptr<platform::Window> window_;
    std::unique_ptr<platform::PartyServer> server_;
    std::vector<std::string> addresses_;
    std::shared_ptr<PartyCornerView> corner_;
    std::string lastFrame_;
    // The phones that sent a message the game does not understand (one console line each).
    std::set<platform::PhoneId> phonesMisunderstood_;
};
