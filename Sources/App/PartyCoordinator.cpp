#include "App/PartyCoordinator.h"

#include <charconv>
#include <nlohmann/json.hpp>

#include "App/Views/Card/CardViewController.h"
#include "App/Views/TabBarViewController.h"
#include "App/Views/TabTessarin/TessarinViewController.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/Console.h"
#include "Platform/Foundation/DeploymentSettings.h"
#include "Platform/Foundation/SharedInstances.h"
#include "Platform/Foundation/UnicodeText.h"
#include "Platform/Party/PartyBackend.h"
#include "Platform/UI/Core/Screen.h"
#include "Platform/UI/Screens/NavigationController.h"

namespace {
// The page and the two files it links, read from the resources at each start.
constexpr std::size_t kMaximumPageBytes = 64 * 1024;

std::string modeName(GameMode mode)
{
    return mode == GameMode::Zarvish ? "zarvish" : "tessarin";
}

std::optional<platform::SwipeSide> sideNamed(const std::string& name)
{
    if (name == "left") return platform::SwipeSide::Left;
    if (name == "right") return platform::SwipeSide::Right;
    return std::nullopt;
}

// The port of the deployment setting, 0 (the system chooses) without one or with one that
// is not a port.
int configuredPort()
{
    const auto setting = platform::DeploymentSettings::string(PartyCoordinator::kPortSetting);
    if (!setting || setting->empty()) return 0;
    int port = 0;
    const auto [end, error] = std::from_chars(setting->data(), setting->data() + setting->size(), port);
    if (error != std::errc() || end != setting->data() + setting->size() || port < 1 || port > 65535) {
        platform::Console::print(std::string("Party: ") + PartyCoordinator::kPortSetting + " \"" + *setting +
                                 "\" is not a port from 1 to 65535; the system chooses one");
        return 0;
    }
    return port;
}

std::unique_ptr<platform::PartyServer> moduleServer()
{
    auto* backend = platform::PartyBackend::shared();
    return backend ? backend->makeServer() : nullptr;
}
}  // namespace

PartyCoordinator& PartyCoordinator::shared()
{
    return platform::SharedInstances::get<PartyCoordinator>([] { return std::make_shared<PartyCoordinator>(); });
}

void PartyCoordinator::gameDidChange()
{
    if (auto* party = platform::SharedInstances::existing<PartyCoordinator>(); party && party->isOn()) {
        party->refresh();
    }
}

PartyCoordinator::PartyCoordinator() : serverFactory_(moduleServer) {}

PartyCoordinator::~PartyCoordinator()
{
    turnOff();
}

void PartyCoordinator::attach(const std::shared_ptr<platform::Window>& window)
{
    window_ = window;
    // The menu's entry also gives its shortcut, Ctrl+J, to the window.
    window->addContextMenuAction({"Let phones join",
                                  platform::KeyPress{*platform::keyForCharacter('J'), platform::KeyModifiers::Control},
                                  [this] { toggle(); }});
    window->addLeadingKeyCommand({platform::Key::Escape, platform::KeyModifiers::None, [this] {
                                      if (!isOn()) return false;
                                      turnOff();
                                      return true;
                                  }});
}

void PartyCoordinator::toggle()
{
    if (isOn()) {
        turnOff();
    } else {
        (void)turnOn();
    }
}

bool PartyCoordinator::turnOn()
{
    if (isOn()) return true;
    const auto& bundle = platform::Bundle::main();
    platform::PartyServerOptions options;
    options.port = configuredPort();
    const auto page = bundle.contents("party", "html", kMaximumPageBytes);
    const auto styleSheet = bundle.contents("party", "css", kMaximumPageBytes);
    const auto script = bundle.contents("party", "js", kMaximumPageBytes);
    if (!page || !styleSheet || !script) {
        platform::Console::print(
            "Party: phones cannot join: the phone page (party.html, party.css, party.js) is "
            "missing from the resources");
        return false;
    }
    options.page = *page;
    options.styleSheet = *styleSheet;
    options.script = *script;

    auto server = serverFactory_ ? serverFactory_() : nullptr;
    if (!server) return false;
    server->onNotice = [](const std::string& line) { platform::Console::print(line); };
    server->onMessage = [this](platform::PhoneId phone, const std::string& message) { receive(phone, message); };
    server->onPhonesChanged = [this](std::size_t count) {
        if (corner_) corner_->setPhones(count);
    };
    addresses_ = server->start(options);
    if (addresses_.empty()) return false;
    server_ = std::move(server);
    if (addresses_.front().find("//127.0.0.1:") != std::string::npos) {
        platform::Console::print("Party: this machine has no local-network address; only this machine can join");
    }
    lastFrame_.clear();
    refresh();
    showCorner(addresses_.front());
    return true;
}

void PartyCoordinator::turnOff()
{
    if (!server_) return;
    server_->stop();
    server_.reset();
    addresses_.clear();
    phonesMisunderstood_.clear();
    if (corner_) {
        corner_->removeFromSuperview();
        corner_.reset();
    }
}

std::optional<std::string> PartyCoordinator::url() const
{
    if (addresses_.empty()) return std::nullopt;
    return addresses_.front();
}

std::size_t PartyCoordinator::phones() const
{
    return server_ ? server_->phoneCount() : 0;
}

void PartyCoordinator::showCorner(const std::string& address)
{
    const auto window = window_.lock();
    if (!window) return;
    corner_ = std::make_shared<PartyCornerView>();
    auto* backend = platform::PartyBackend::shared();
    corner_->setAddress(address, backend ? backend->encodeQrCode(address) : std::nullopt);
    corner_->setFrame(PartyCornerView::frameIn(window->bounds(), platform::Screen::main().layoutMargins()));
    window->addSubview(corner_);
}

CardViewController* PartyCoordinator::currentGame() const
{
    const auto window = window_.lock();
    auto* root = window ? platform::rootViewController(*window) : nullptr;
    auto* navigation = dynamic_cast<platform::NavigationController*>(root);
    return navigation ? dynamic_cast<CardViewController*>(navigation->topViewController()) : nullptr;
}

GameMode PartyCoordinator::currentMode() const
{
    if (const auto* game = currentGame()) return game->isZarvish ? GameMode::Zarvish : GameMode::Tessarin;
    const auto window = window_.lock();
    auto* navigation =
        dynamic_cast<platform::NavigationController*>(window ? platform::rootViewController(*window) : nullptr);
    auto* tabs = dynamic_cast<TabBarViewController*>(navigation ? navigation->topViewController() : nullptr);
    const bool tessarin = tabs && dynamic_cast<TessarinViewController*>(tabs->selectedViewController());
    return tessarin ? GameMode::Tessarin : GameMode::Zarvish;
}

std::string PartyCoordinator::stateFrame() const
{
    const GameMode mode = currentMode();
    nlohmann::json frame = {
        {"type", "state"}, {"mode", modeName(mode)}, {"title", mode == GameMode::Zarvish ? "Zarvish" : "Tessarin"}};
    if (auto* game = currentGame()) {
        frame["playing"] = true;
        frame["progress"] = game->numberTopicsLabel()->text();
        frame["card"] = game->cards.empty()
                            ? nlohmann::json(nullptr)
                            : nlohmann::json(platform::UnicodeText::lowercasingFirstCharacter(game->cards.back()));
    } else {
        frame["playing"] = false;
    }
    return frame.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void PartyCoordinator::refresh()
{
    if (!server_) return;
    auto frame = stateFrame();
    if (frame == lastFrame_) return;
    lastFrame_ = frame;
    server_->broadcast(frame);
}

void PartyCoordinator::receive(platform::PhoneId phone, const std::string& message)
{
    const auto parsed = nlohmann::json::parse(message, nullptr, false);
    const auto type = parsed.is_object() ? parsed.find("type") : parsed.end();
    const auto field = [&](const char* name) -> std::optional<std::string> {
        const auto found = parsed.find(name);
        if (found == parsed.end() || !found->is_string()) return std::nullopt;
        return found->get<std::string>();
    };
    if (type != parsed.end() && *type == "swipe") {
        const auto direction = field("direction");
        if (const auto side = direction ? sideNamed(*direction) : std::nullopt) {
            if (auto* game = currentGame()) (void)game->swipeTopCardBesides(*side);
            return;
        }
    } else if (type != parsed.end() && *type == "add") {
        if (const auto text = field("text")) {
            addCard(phone, *text);
            return;
        }
    }
    // Once per phone: a page of another version, or someone trying things.
    if (phonesMisunderstood_.insert(phone).second) {
        platform::Console::print("Party: a phone sent a message the game does not understand; it is ignored");
    }
}

void PartyCoordinator::addCard(platform::PhoneId phone, const std::string& text)
{
    std::string reason;
    const auto card = checkedCardText(text, &reason);
    if (!card) {
        server_->send(phone, nlohmann::json{{"type", "refused"}, {"reason", reason}}.dump());
        return;
    }
    PartyCardStore::shared().addCard(PartyCardStore::kTonightTitle, currentMode(), *card);
    server_->send(phone, nlohmann::json{{"type", "added"}}.dump());
}

std::optional<std::string> PartyCoordinator::checkedCardText(const std::string& text, std::string* reason)
{
    const auto fail = [reason](const char* why) -> std::optional<std::string> {
        if (reason) *reason = why;
        return std::nullopt;
    };
    const auto isSpace = [](unsigned char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && isSpace(static_cast<unsigned char>(text[begin]))) ++begin;
    while (end > begin && isSpace(static_cast<unsigned char>(text[end - 1]))) --end;
    std::string trimmed = text.substr(begin, end - begin);
    if (platform::UnicodeText::isBlank(trimmed)) return fail("The card is empty.");
    std::size_t characters = 0;
    for (std::size_t index = 0; index < trimmed.size(); ++index) {
        const auto byte = static_cast<unsigned char>(trimmed[index]);
        const bool isC1 = byte == 0xC2 && index + 1 < trimmed.size() &&
                          static_cast<unsigned char>(trimmed[index + 1]) >= 0x80 &&
                          static_cast<unsigned char>(trimmed[index + 1]) <= 0x9F;
        if (byte < 0x20 || byte == 0x7F || isC1) return fail("The card holds a character that cannot be shown.");
        if ((byte & 0xC0) != 0x80) ++characters;
    }
    if (characters > kMaximumCardCharacters) return fail("The card is too long.");
    return trimmed;
}
