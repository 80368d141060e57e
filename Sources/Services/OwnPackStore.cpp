#include "Services/OwnPackStore.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "Platform/Foundation/AppPaths.h"
#include "Platform/Foundation/Console.h"
#include "Platform/Foundation/FileSystem.h"
#include "Platform/Foundation/SharedInstances.h"
#include "Platform/Foundation/UnicodeText.h"

namespace {
constexpr const char* kExtension = ".json";

std::string fnv1aHex(std::string_view text)
{
    std::uint64_t hash = 1469598103934665603ULL;
    for (const char character : text) {
        hash ^= static_cast<unsigned char>(character);
        hash *= 1099511628211ULL;
    }
    char digits[17];
    std::snprintf(digits, sizeof digits, "%016llx", static_cast<unsigned long long>(hash));
    return digits;
}

// The stored pack at `path`: nothing when it is missing, and, after one console line and
// moving the file aside, when it is unreadable or not a stored pack.
std::optional<OwnPackModel> readStored(const std::filesystem::path& path)
{
    std::string problem;
    const auto text = platform::readFile(path, OwnPackModel::kMaximumFileBytes, &problem);
    if (!text && problem.empty()) return std::nullopt;
    if (text) {
        if (auto pack = OwnPackModel::decodeStored(*text, &problem)) return pack;
    }
    platform::Console::print("Packs: " + path.filename().string() + ": " + problem + "; kept aside as " +
                             path.filename().string() + ".unreadable");
    std::error_code ignored;
    if (platform::savesFiles()) {
        std::filesystem::rename(path, std::filesystem::path(path).concat(".unreadable"), ignored);
    }
    return std::nullopt;
}

CategoryModel categoryFor(const std::string& entry, const OwnPackModel& pack)
{
    return {entry, pack.title, {entry}, "", ""};
}
}  // namespace

OwnPackStore& OwnPackStore::shared()
{
    return platform::SharedInstances::get<OwnPackStore>([] {
        // The process holds the data folder: a write left half done was killed with its process.
        if (platform::savesFiles()) platform::removeStaleTemporaryFiles(folder());
        return std::make_shared<OwnPackStore>();
    });
}

std::filesystem::path OwnPackStore::folder()
{
    return platform::AppPaths::dataDirectory() / "Packs";
}

std::string OwnPackStore::entryFor(std::string_view title, GameMode mode)
{
    return std::string(kDataPrefix) + std::string(gameModeName(mode)) + "-" +
           fnv1aHex(platform::UnicodeText::caseFolded(title));
}

std::filesystem::path OwnPackStore::pathOf(std::string_view entry)
{
    return folder() / (std::string(entry.substr(kDataPrefix.size())) + kExtension);
}

std::vector<CategoryModel> OwnPackStore::categories(GameMode mode) const
{
    std::vector<std::pair<std::string, CategoryModel>> found;
    std::error_code error;
    const std::string prefix = std::string(gameModeName(mode)) + "-";
    for (const auto& file : std::filesystem::directory_iterator(folder(), error)) {
        const auto name = file.path().filename().string();
        if (!name.starts_with(prefix) || file.path().extension() != kExtension) continue;
        const std::string entry = std::string(kDataPrefix) + file.path().stem().string();
        if (const auto pack = readStored(file.path()); pack && pack->mode == mode) {
            found.emplace_back(platform::UnicodeText::caseFolded(pack->title), categoryFor(entry, *pack));
        }
    }
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<CategoryModel> categories;
    for (auto& [key, category] : found) categories.push_back(std::move(category));
    return categories;
}

std::optional<OwnPackModel> OwnPackStore::pack(std::string_view entry) const
{
    if (!isOwnEntry(entry) || entry.find('/', kDataPrefix.size()) != std::string_view::npos ||
        entry.size() == kDataPrefix.size() || entry.substr(kDataPrefix.size()).starts_with(".")) {
        return std::nullopt;
    }
    return readStored(pathOf(entry));
}

std::optional<OwnPackModel> OwnPackStore::pack(std::string_view title, GameMode mode) const
{
    return pack(entryFor(title, mode));
}

bool OwnPackStore::save(const OwnPackModel& pack, std::string* problem)
{
    if (!pack.mode) {
        if (problem) *problem = "the pack has no mode";
        return false;
    }
    if (!platform::writeFileAtomically(pathOf(entryFor(pack.title, *pack.mode)), pack.storedForm(), problem)) {
        return false;
    }
    changed_.accept(platform::Unit{});
    return true;
}

bool OwnPackStore::remove(std::string_view entry)
{
    if (!pack(entry)) return false;
    std::error_code error;
    if (!platform::savesFiles() || !std::filesystem::remove(pathOf(entry), error)) return false;
    changed_.accept(platform::Unit{});
    return true;
}

bool OwnPackStore::appendCard(std::string_view title, GameMode mode, std::string_view card, std::string* problem)
{
    const auto fail = [problem](std::string why) {
        if (problem) *problem = std::move(why);
        return false;
    };
    const auto space = std::string_view(" \t");
    card.remove_prefix(std::min(card.find_first_not_of(space), card.size()));
    card.remove_suffix(card.size() - std::min(card.find_last_not_of(space) + 1, card.size()));
    if (auto rejected = OwnPackModel::cardProblem(card)) return fail(std::move(*rejected));
    OwnPackModel updated = pack(title, mode).value_or(OwnPackModel{std::string(title), mode, {}});
    if (updated.title.empty() ||
        platform::UnicodeText::characterCount(updated.title) > OwnPackModel::kMaximumTitleLength) {
        return fail("not a pack title");
    }
    if (updated.cards.size() >= OwnPackModel::kMaximumCards) {
        return fail("the pack has " + std::to_string(OwnPackModel::kMaximumCards) + " cards already");
    }
    updated.cards.emplace_back(card);
    return save(updated, problem);
}
