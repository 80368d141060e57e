// Checks the game's content the way the game reads it, and tells a content author
// what the game would silently get wrong: pack files, the card files they name and
// the images they show, the onboarding pages with their pictures, and the settings
// screen's lists. Usage: zarvish-content-check [RESOURCE_FOLDER]
// Prints one line per problem ("file:position: error: ..."); exits 1 on any error.
//
// zarvish-content-check FILE checks a pack file of a player's own as the import does:
// its first problem ("FILE:LINE:COLUMN: error: ...", exit 1) or what it holds (exit 0).

#include <QCoreApplication>
#include <QString>
#include <iostream>
#include <map>
#include <set>
#include <string>

#include "App/Views/OnBoarding/OnboardingModel.h"
#include "App/Views/Setting/AboutModel.h"
#include "App/Views/Setting/AppModel.h"
#include "Platform/Desktop/StoreProductLookup.h"
#include "Platform/Foundation/AppPaths.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/StrictJson.h"
#include "Platform/Foundation/Url.h"
#include "Services/CategoryModel.h"
#include "Services/JsonManager.h"
#include "Services/OwnPackModel.h"

namespace {

// Names without the extension, which Bundle takes separately. Ids and cards are compared within
// one of these files, not between the two.
const char* const kPackFiles[] = {"zarvish_pack", "tessarin_pack"};

// Prints each problem at once and counts it. The position is "1" when the file as a whole is at
// fault, or a path such as $[2].thumb (counted from 0) for a value inside it. Errors decide the
// exit code; warnings are just counted for the summary.
class Report {
public:
    void error(const std::string& file, const std::string& position, const std::string& message)
    {
        std::cout << file << ":" << position << ": error: " << message << "\n";
        ++errors_;
    }
    void warning(const std::string& file, const std::string& position, const std::string& message)
    {
        std::cout << file << ":" << position << ": warning: " << message << "\n";
        ++warnings_;
    }
    [[nodiscard]] int errors() const { return errors_; }
    [[nodiscard]] int warnings() const { return warnings_; }

private:
    int errors_ = 0;
    int warnings_ = 0;
};

// The screen shows each card with its first letter lowercased; words that are
// always written with a capital read wrong that way.
bool readsWrongLowercased(const QString& card)
{
    const QString firstWord = card.section(' ', 0, 0);
    // The match is exact, so both the straight and the curly apostrophe have to be listed.
    static const QStringList alwaysCapital{"I", "I'm", "I've", "I'd", "I'll", "I’m", "I’ve", "I’d", "I’ll"};
    if (alwaysCapital.contains(firstWord)) return true;
    // An acronym ("TV") or a word with capitals inside ("McSomething") is a name.
    int capitals = 0;
    for (const QChar character : firstWord) capitals += character.isUpper() ? 1 : 0;
    // One capital is an ordinary start of a sentence: "Has" counts 1 and passes, while "TV" and
    // "McSomething" count 2.
    return capitals > 1;
}

// The file's text, read as the game reads it: a file above the hard limit (or not a
// regular file) is an error, since the game does not read it; above the soft limit a
// warning, since the game reads it again at each layout.
std::optional<std::string> readContent(const platform::Bundle& bundle, const std::string& name, Report& report,
                                       std::size_t softLimit, std::size_t hardLimit)
{
    const std::string file = name + ".json";
    std::string problem;
    auto text = bundle.contents(name, "json", hardLimit, &problem);
    // A refused file is reported here. No text and no problem comes back empty without a word, so
    // callers ask bundle.path first whether the file is there.
    if (!problem.empty()) {
        report.error(file, "1", problem + ": the game does not read it");
        return std::nullopt;
    }
    // A file of exactly the soft limit gets no warning. A larger one is still returned, so its
    // contents are checked too.
    if (text && text->size() > softLimit) {
        report.warning(file, "1",
                       std::to_string(text->size()) + " bytes, above the soft limit of " + std::to_string(softLimit) +
                           " (the game refuses files above " + std::to_string(hardLimit) + ")");
    }
    return text;
}

// Checks the cards of one file against each other and against the card files read before it,
// through `firstSeen`, which the caller keeps for a whole pack file. The total takes in empty and
// duplicate cards as well.
void checkCardFile(const platform::Bundle& bundle, const std::string& name, Report& report,
                   std::map<std::string, std::string>& firstSeen, int& cardTotal)
{
    const std::string file = name + ".json";
    const auto text =
        readContent(bundle, name, report, JsonManager::kSoftMaximumCardFileBytes, JsonManager::kMaximumCardFileBytes);
    if (!text) return;
    const auto decoded =
        platform::decodeJson(*text, [](const platform::JsonReader& reader) { return reader.stringArray(); });
    // One wrong element fails the whole list, so none of its cards are counted or looked at.
    if (!decoded) {
        report.error(file, "1", decoded.error().description);
        return;
    }
    const auto& cards = decoded.value();
    cardTotal += static_cast<int>(cards.size());
    if (cards.empty()) report.warning(file, "$", "the card file has no cards");
    for (std::size_t index = 0; index < cards.size(); ++index) {
        const std::string position = "$[" + std::to_string(index) + "]";
        const QString card = QString::fromStdString(cards[index]).trimmed();
        if (card.isEmpty()) {
            report.error(file, position, "empty card");
            // Leaves before the card enters `firstSeen`, so a second empty card is not called a
            // duplicate on top.
            continue;
        }
        // Case and outer spaces do not make a card different: "Has a plan" and " has a plan" share
        // the key "has a plan".
        const std::string key = card.toLower().toStdString();
        // emplace keeps an entry that is already there, so a third copy is also traced to the
        // first place and not to the second. A duplicate still goes through the capitals check
        // below.
        const auto [seen, inserted] = firstSeen.emplace(key, file + ":" + position);
        if (!inserted) report.error(file, position, "duplicate card, first at " + seen->second);
        if (readsWrongLowercased(card)) {
            report.error(
                file, position,
                "starts with a word that reads wrong lowercased: \"" + card.section(' ', 0, 0).toStdString() + "\"");
        }
    }
}

// Stops at the first thing that makes the whole file useless: missing, refused or not decodable.
// After that each pack is checked on its own, so a fault in one does not hide those in the next.
void checkPackFile(const platform::Bundle& bundle, const char* packFile, Report& report, int& packTotal, int& cardTotal)
{
    const std::string file = std::string(packFile) + ".json";
    // Asked first, because readContent says nothing about a file that is not there.
    if (!bundle.path(packFile, "json")) {
        report.error(file, "1", "missing: the mode would show no packs");
        return;
    }
    const auto text = readContent(bundle, packFile, report, CategoryModel::kSoftMaximumPackListBytes,
                                  CategoryModel::kMaximumPackListBytes);
    if (!text) return;
    const auto packs = platform::decodeJson(
        *text, [](const platform::JsonReader& reader) { return reader.array(CategoryModel::decode); });
    // A single pack that does not decode takes the whole list with it, which is why the message
    // speaks of no packs at all.
    if (!packs) {
        report.error(file, "1", packs.error().description + " (the mode would show no packs)");
        return;
    }
    packTotal += static_cast<int>(packs.value().size());

    std::set<std::string> ids;
    // Two packs may name the same card file. Reading it twice would report its cards as duplicates
    // of themselves and count them twice.
    std::set<std::string> checkedFiles;
    std::map<std::string, std::string> firstSeen;
    for (std::size_t index = 0; index < packs.value().size(); ++index) {
        const CategoryModel& pack = packs.value()[index];
        const std::string position = "$[" + std::to_string(index) + "]";
        // The first use of an id goes unreported; the error stands at the later one.
        if (!ids.insert(pack.id).second) report.error(file, position + ".id", "id \"" + pack.id + "\" used twice");
        if (pack.data.empty()) report.warning(file, position + ".data", "the pack names no card file");
        for (std::size_t entry = 0; entry < pack.data.size(); ++entry) {
            const std::string& name = pack.data[entry];
            // No path can mean that the file is absent or that it leads out of the folder. Looking
            // for the plain name under the root tells the two apart.
            if (!bundle.path(name, "json")) {
                std::error_code error;
                // With the error code a failed look-up does not throw but counts as not there.
                // Links are followed, so one whose target is gone is reported as unknown.
                const bool outside = std::filesystem::exists(bundle.root() / (name + ".json"), error);
                report.error(file, position + ".data[" + std::to_string(entry) + "]",
                             outside
                                 ? "card file \"" + name + "\" leads out of the resources: the game does not read it"
                                 : "unknown card file \"" + name + "\"");
            } else if (checkedFiles.insert(name).second) {
                // Reached once for a name. An unknown name does not enter `checkedFiles`, so each
                // pack that uses it gets its own error.
                checkCardFile(bundle, name, report, firstSeen, cardTotal);
            }
        }
        if (!bundle.imagePath(pack.thumb)) {
            report.error(file, position + ".thumb", "missing image \"" + pack.thumb + "\"");
        }
        // An empty icon name is accepted without a look-up, while `thumb` above is looked up
        // whatever it holds.
        if (!pack.iconHotContent.empty() && !bundle.imagePath(pack.iconHotContent)) {
            report.error(file, position + ".icon_hot_content", "missing image \"" + pack.iconHotContent + "\"");
        }
    }
}

// The onboarding steps through exactly three pages: fewer end it early, more are never shown.
void checkOnboardingFile(const platform::Bundle& bundle, Report& report)
{
    const std::string file = "data_onboarding.json";
    const auto text = bundle.contents("data_onboarding", "json", OnboardingModel::kMaximumFileBytes);
    if (!text) {
        report.error(file, "1", "missing: the first run would show no onboarding pages");
        return;
    }
    const auto pages = platform::decodeJson(
        *text, [](const platform::JsonReader& reader) { return reader.array(OnboardingModel::decode); });
    if (!pages) {
        report.error(file, "1", pages.error().description + " (the first run would show no onboarding pages)");
        return;
    }
    const auto count = pages.value().size();
    // Too few is an error and too many a warning, so four sound pages leave the exit code at 0 and
    // two make it 1.
    if (count < 3) {
        report.error(file, "$", std::to_string(count) + " pages: the onboarding shows three");
    } else if (count > 3) {
        report.warning(file, "$", std::to_string(count) + " pages: only the first three are ever shown");
    }
    // Runs over the pages beyond the third as well, so a missing image there still fails the run.
    for (std::size_t index = 0; index < count; ++index) {
        const OnboardingModel& page = pages.value()[index];
        const std::string position = "$[" + std::to_string(index) + "]";
        if (!bundle.imagePath(page.thumb))
            report.error(file, position + ".thumb", "missing image \"" + page.thumb + "\"");
        if (page.title.empty()) report.error(file, position + ".title", "empty title");
        if (page.strokeText.empty()) report.error(file, position + ".stroke_text", "empty headline");
    }
}

// Decodes a settings list as the settings screen does; nothing (and the problem named)
// when the screen would show the group empty.
template <typename Model>
std::optional<std::vector<Model>> settingsList(const platform::Bundle& bundle, const std::string& name, Report& report)
{
    // `Model` brings its own size limit and decode function, so the same steps serve both lists.
    const std::string file = name + ".json";
    std::string problem;
    const auto text = bundle.contents(name, "json", Model::kMaximumFileBytes, &problem);
    if (!text) {
        // A file that is there but could not be read is an error, one that is absent a warning.
        // The reason may have been left empty, so a word is put in its place.
        if (bundle.path(name, "json")) {
            report.error(file, "1",
                         (problem.empty() ? std::string("unreadable") : problem) +
                             ": the settings screen would show the group empty");
        } else {
            report.warning(file, "1", "missing: the settings screen shows the group empty");
        }
        return std::nullopt;
    }
    auto rows =
        platform::decodeJson(*text, [](const platform::JsonReader& reader) { return reader.array(Model::decode); });
    if (!rows) {
        report.error(file, "1", rows.error().description + " (the settings screen would show the group empty)");
        return std::nullopt;
    }
    return std::move(rows).value();
}

// The settings screen's "OUR APPS" and "ABOUT" rows, their images and what they open.
void checkSettingsLists(const platform::Bundle& bundle, Report& report)
{
    if (const auto apps = settingsList<AppModel>(bundle, "our_app", report)) {
        for (std::size_t index = 0; index < apps->size(); ++index) {
            const AppModel& app = (*apps)[index];
            const std::string position = "$[" + std::to_string(index) + "]";
            if (!bundle.imagePath(app.thumb))
                report.error("our_app.json", position + ".thumb", "missing image \"" + app.thumb + "\"");
            std::string why;
            if (!platform::StoreProductLookup::isValidIdentifier(app.id)) {
                report.error("our_app.json", position + ".id", "not a store item identifier");
            } else if (!platform::StoreProductLookup::bundledProduct(bundle, app.id, why) &&
                       why.rfind("no product has", 0) == 0) {
                report.warning("our_app.json", position + ".id",
                               "no entry in store_products.json: the store sheet shows it only through a lookup");
            }
        }
    }
    if (const auto abouts = settingsList<AboutModel>(bundle, "abouts", report)) {
        for (std::size_t index = 0; index < abouts->size(); ++index) {
            const AboutModel& about = (*abouts)[index];
            const std::string position = "$[" + std::to_string(index) + "]";
            if (!bundle.imagePath(about.icon))
                report.error("abouts.json", position + ".icon", "missing image \"" + about.icon + "\"");
            if (!about.link.empty() && !platform::isWebAddress(about.link)) {
                report.error("abouts.json", position + ".link", "not an http or https address: the row opens nothing");
            }
        }
    }
}

// A pack file of a player's own, checked as importing it would check it.
int checkOwnPack(const std::filesystem::path& file)
{
    auto parsed = OwnPackModel::read(file);
    if (auto* problem = std::get_if<OwnPackProblem>(&parsed)) {
        std::cout << file.string() << ":" << problem->line << ":" << problem->column << ": error: " << problem->message
                  << "\n";
        return 1;
    }
    const auto& pack = std::get<OwnPackModel>(parsed);
    std::cout << file.string() << ": \"" << pack.title << "\", " << pack.cards.size() << " cards, "
              << (pack.mode ? std::string(gameModeName(*pack.mode)) : std::string("the mode shown when imported"))
              << "\n";
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    if (argc > 1) {
        std::error_code error;
        if (std::filesystem::is_regular_file(argv[1], error)) return checkOwnPack(argv[1]);
    }
    const std::filesystem::path folder = argc > 1 ? argv[1] : platform::AppPaths::resourcesDirectory();
    const platform::Bundle bundle(folder);

    Report report;
    int packTotal = 0;
    int cardTotal = 0;
    for (const char* packFile : kPackFiles) checkPackFile(bundle, packFile, report, packTotal, cardTotal);
    checkOnboardingFile(bundle, report);
    checkSettingsLists(bundle, report);

    std::cout << folder.string() << ": " << packTotal << " packs, " << cardTotal << " cards, " << report.errors()
              << " errors, " << report.warnings() << " warnings\n";
    return report.errors() > 0 ? 1 : 0;
}
