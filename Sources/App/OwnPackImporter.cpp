#include "App/OwnPackImporter.h"

#include "App/Views/TabBarViewController.h"
#include "Platform/Desktop/FileChooser.h"
#include "Platform/Foundation/Console.h"
#include "Platform/UI/Core/Window.h"
#include "Platform/UI/Screens/AlertController.h"
#include "Platform/UI/Screens/NavigationController.h"
#include "Services/OwnPackStore.h"

namespace {
TabBarViewController* homeOf(platform::Window& window)
{
    auto* navigation = dynamic_cast<platform::NavigationController*>(platform::rootViewController(window));
    if (!navigation) return nullptr;
    for (const auto& screen : navigation->viewControllers()) {
        if (auto* home = dynamic_cast<TabBarViewController*>(screen.get())) return home;
    }
    return nullptr;
}

std::string cardsText(std::size_t count)
{
    return std::to_string(count) + (count == 1 ? " card" : " cards");
}
}  // namespace

bool OwnPackImporter::importFile(const std::filesystem::path& path)
{
    auto parsed = OwnPackModel::read(path);
    if (const auto* problem = std::get_if<OwnPackProblem>(&parsed)) {
        platform::Console::print("Packs: not importing " + problem->description());
        alert("This pack can't be imported", problem->description());
        return true;
    }
    auto pack = std::get<OwnPackModel>(std::move(parsed));
    if (!pack.mode) pack.mode = shownMode();

    const auto existing = OwnPackStore::shared().pack(pack.title, *pack.mode);
    if (!existing) {
        store(pack);
        return true;
    }
    auto* on = presenter();
    if (!on) return true;
    auto confirm = std::make_shared<platform::AlertController>(
        "Replace \u201C" + existing->title + "\u201D?",
        "You already have a pack with this title (" + cardsText(existing->cards.size()) +
            "). Replace it with the new one (" + cardsText(pack.cards.size()) + ")?");
    confirm->addAction({"Keep", platform::AlertActionStyle::Cancel, {}});
    confirm->addAction({"Replace", platform::AlertActionStyle::Default, [this, pack] { store(pack); }});
    on->present(std::move(confirm), platform::Animated::Yes);
    return true;
}

void OwnPackImporter::chooseFile()
{
    platform::FileChooser::shared().chooseFile("Import pack", {"*.txt", "*.json"},
                                               [this](const std::filesystem::path& path) { importFile(path); });
}

GameMode OwnPackImporter::shownMode() const
{
    const auto* home = homeOf(window_);
    return home && home->selectedIndex() == 1 ? GameMode::Tessarin : GameMode::Zarvish;
}

void OwnPackImporter::store(const OwnPackModel& pack)
{
    std::string problem;
    if (!OwnPackStore::shared().save(pack, &problem)) {
        platform::Console::print("Packs: could not store \"" + pack.title + "\": " + problem);
        alert("This pack can't be imported", "It could not be saved: " + problem);
        return;
    }
    platform::Console::print("Packs: imported \"" + pack.title + "\" (" + cardsText(pack.cards.size()) + ", " +
                             std::string(gameModeName(*pack.mode)) + ")");
    showMode(*pack.mode);
}

void OwnPackImporter::showMode(GameMode mode)
{
    if (auto* home = homeOf(window_)) home->setSelectedIndex(mode == GameMode::Zarvish ? 0 : 1);
}

void OwnPackImporter::alert(const std::string& title, const std::string& message)
{
    auto* on = presenter();
    if (!on) return;
    auto shown = std::make_shared<platform::AlertController>(title, message);
    shown->addAction({"OK", platform::AlertActionStyle::Default, {}});
    on->present(std::move(shown), platform::Animated::Yes);
}

platform::ViewController* OwnPackImporter::presenter() const
{
    platform::ViewController* root = platform::rootViewController(window_);
    return root ? root->keyScreen() : nullptr;
}
