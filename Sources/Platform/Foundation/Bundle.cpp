/*
 * Finds resource files under one root folder and answers typed look-ups from its `Info.json`,
 * which the constructor reads once. Every file look-up passes two checks: `isPlainName` refuses
 * names that are more than one path component, and `holds` resolves links to see that the file
 * really lies under the root. The process-wide bundle is built on the first call of `main` and
 * dropped by `reloadMain`.
 */
#include "Platform/Foundation/Bundle.h"

#include <QCoreApplication>
#include <memory>

#include "Platform/Foundation/AppPaths.h"
#include "Platform/Foundation/Console.h"
#include "Platform/Foundation/FileSystem.h"
#include "Platform/Foundation/StrictJson.h"

namespace platform {

namespace {
std::unique_ptr<Bundle>& mainBundle()
{
    static std::unique_ptr<Bundle> bundle;
    return bundle;
}

// Dots within a name are fine, so `a.b` passes while `..` and `a/b` do not. A NUL is refused
// because the system would end the path there.
bool isPlainName(std::string_view name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
           name.find('\\') == std::string_view::npos && name.find('\0') == std::string_view::npos;
}
}  // namespace

Bundle::Bundle(std::filesystem::path root) : root_(std::move(root))
{
    const auto infoPath = root_ / "Info.json";
    std::string problem;
    const auto text = readFile(infoPath, kMaximumInfoBytes, &problem);
    if (!problem.empty()) Console::print("Bundle: ignoring " + infoPath.string() + ": " + problem);
    // From here on, a failure leaves `info_` the empty object it starts as, so look-ups find
    // nothing but still work.
    if (!text) return;
    DecodingError error;
    auto json = detail::parseJson(*text, error);
    if (!json || !json->is_object()) {
        Console::print("Bundle: ignoring unreadable " + infoPath.string() + ": " +
                       (json ? std::string("not a JSON object") : error.description));
        return;
    }
    info_ = std::move(*json);
}

const Bundle& Bundle::main()
{
    auto& bundle = mainBundle();
    if (!bundle) bundle = std::make_unique<Bundle>(AppPaths::resourcesDirectory());
    return *bundle;
}

// References obtained from `main` before this call are dangling after it.
void Bundle::reloadMain()
{
    mainBundle().reset();
}

std::optional<std::filesystem::path> Bundle::path(std::string_view name, std::string_view type) const
{
    // An empty type is allowed and means a file name without an extension, with no dot added.
    if (!isPlainName(name) || (!type.empty() && !isPlainName(type))) return std::nullopt;
    std::string fileName(name);
    if (!type.empty()) fileName.append(".").append(type);
    auto candidate = root_ / fileName;
    std::error_code error;
    if (!std::filesystem::is_regular_file(candidate, error) || !holds(candidate)) return std::nullopt;
    return candidate;
}

bool Bundle::holds(const std::filesystem::path& candidate) const
{
    // Both sides resolved, so that a link inside that leads out is caught, and a bundle
    // that is itself reached through a link still holds its own files.
    std::error_code error;
    const auto root = std::filesystem::canonical(root_, error);
    if (error) return false;
    const auto target = std::filesystem::canonical(candidate, error);
    if (error) return false;
    auto rootPart = root.begin();
    auto targetPart = target.begin();
    // Compared part by part, not as text: `/a/res2/x` begins with the text `/a/res`, but its part
    // `res2` differs from `res`, so it is outside.
    for (; rootPart != root.end(); ++rootPart, ++targetPart) {
        if (targetPart == target.end() || *rootPart != *targetPart) return false;
    }
    return true;
}

std::optional<std::string> Bundle::contents(std::string_view name, std::string_view type, std::size_t maximumBytes,
                                            std::string* problem) const
{
    // Cleared first, so a file that is not found leaves `problem` empty, not holding an earlier
    // message.
    if (problem) problem->clear();
    const auto file = path(name, type);
    return file ? readFile(*file, maximumBytes, problem) : std::nullopt;
}

std::optional<std::filesystem::path> Bundle::imagePath(std::string_view name) const
{
    if (!isPlainName(name)) return std::nullopt;
    // The order is the preference: with both files present, the SVG is answered.
    for (const char* type : {".svg", ".png"}) {
        auto candidate = root_ / "Images" / (std::string(name) + type);
        std::error_code error;
        if (std::filesystem::is_regular_file(candidate, error) && holds(candidate)) return candidate;
    }
    return std::nullopt;
}

std::string Bundle::displayName() const
{
    if (auto name = infoString("CFBundleDisplayName")) return *name;
    if (auto name = infoString("CFBundleName")) return *name;
    return executableName();
}

std::string Bundle::executableName() const
{
    // `AppPaths` uses this name as a folder name, so one with a separator or `..` is passed over
    // for the running program's name.
    if (auto name = infoString("CFBundleExecutable"); name && isPlainName(*name)) return *name;
    const QString running = QCoreApplication::applicationName();
    return running.isEmpty() ? std::string("application") : running.toStdString();
}

std::optional<std::string> Bundle::infoString(std::string_view key) const
{
    const auto found = info_.find(key);
    if (found == info_.end() || !found->is_string()) return std::nullopt;
    return found->get<std::string>();
}

std::optional<std::int64_t> Bundle::infoInteger(std::string_view key) const
{
    const auto found = info_.find(key);
    // The JSON type must match exactly: 3 is an integer, but 3.0 and "3" give nothing.
    if (found == info_.end() || !found->is_number_integer()) return std::nullopt;
    return found->get<std::int64_t>();
}

std::optional<bool> Bundle::infoBoolean(std::string_view key) const
{
    const auto found = info_.find(key);
    if (found == info_.end() || !found->is_boolean()) return std::nullopt;
    return found->get<bool>();
}

}  // namespace platform
