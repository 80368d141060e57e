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

bool isPlainName(std::string_view name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
           name.find('\\') == std::string_view::npos && name.find('\0') == std::string_view::npos;
}
}  // namespace

Bundle::Bundle(std::filesystem::path root) : root_(std::move(root))
{
    const auto infoPath = root_ / "Info.json";
    const auto text = readFile(infoPath);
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

void Bundle::reloadMain()
{
    mainBundle().reset();
}

std::optional<std::filesystem::path> Bundle::path(std::string_view name, std::string_view type) const
{
    if (!isPlainName(name) || (!type.empty() && !isPlainName(type))) return std::nullopt;
    std::string fileName(name);
    if (!type.empty()) fileName.append(".").append(type);
    auto candidate = root_ / fileName;
    std::error_code error;
    if (!std::filesystem::is_regular_file(candidate, error)) return std::nullopt;
    return candidate;
}

std::optional<std::string> Bundle::contents(std::string_view name, std::string_view type) const
{
    const auto file = path(name, type);
    return file ? readFile(*file) : std::nullopt;
}

std::optional<std::string> Bundle::contents(std::string_view name, std::string_view type,
                                            std::uintmax_t maximumBytes) const
{
    const auto file = path(name, type);
    if (!file) return std::nullopt;
    std::error_code error;
    const auto size = std::filesystem::file_size(*file, error);
    if (error || size > maximumBytes) return std::nullopt;
    auto text = readFile(*file);
    if (text && text->size() > maximumBytes) return std::nullopt;  // grew meanwhile
    return text;
}

std::optional<std::filesystem::path> Bundle::imagePath(std::string_view name) const
{
    if (!isPlainName(name)) return std::nullopt;
    for (const char* type : {".svg", ".png"}) {
        auto candidate = root_ / "Images" / (std::string(name) + type);
        std::error_code error;
        if (std::filesystem::is_regular_file(candidate, error)) return candidate;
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
