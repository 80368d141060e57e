#include "Platform/Host/WindowStateStore.h"

#include <nlohmann/json.hpp>
#include <system_error>

#include "Platform/Foundation/AppPaths.h"
#include "Platform/Foundation/Console.h"
#include "Platform/Foundation/FileSystem.h"
#include "Platform/Foundation/StrictJson.h"

namespace platform {

namespace {

constexpr const char* kFileName = "WindowState.json";
// A window size and a flag or two: anything bigger is not ours.
constexpr std::size_t kMaximumBytes = 64 * 1024;

int decodeLength(const JsonReader& reader)
{
    // Range-checked as 64 bits before narrowing: 4294967836 cast straight to int would typically
    // become 540 and pass for a real length.
    const std::int64_t length = reader.integer();
    if (length < WindowState::kMinimumLength || length > WindowState::kMaximumLength) {
        reader.fail("a length from " + std::to_string(WindowState::kMinimumLength) + " to " +
                    std::to_string(WindowState::kMaximumLength));
    }
    return static_cast<int>(length);
}

}  // namespace

WindowStateStore::WindowStateStore(std::filesystem::path file) : file_(std::move(file)) {}

std::filesystem::path WindowStateStore::defaultFile()
{
    return AppPaths::dataDirectory() / kFileName;
}

std::optional<WindowState> WindowStateStore::load() const
{
    std::error_code error;
    if (!std::filesystem::exists(file_, error)) {
        Console::print("Window state: none saved in " + file_.string() + " yet; using the default size");
        return std::nullopt;
    }
    std::string problem;
    const auto text = readFile(file_, kMaximumBytes, &problem);
    const auto decoded = decodeJson(text.value_or(""), [](const JsonReader& reader) {
        WindowState state;
        state.width = decodeLength(reader["width"]);
        state.height = decodeLength(reader["height"]);
        state.fullScreen = reader["fullScreen"].boolean();
        state.maximized = reader["maximized"].boolean();
        return state;
    });
    if (decoded) return decoded.value();

    // With no text, the decoder has only judged an empty substitute, so the reader's own problem
    // is the one worth reporting.
    const std::string why = text ? decoded.error().description : (problem.empty() ? "it cannot be read" : problem);
    const auto aside = std::filesystem::path(file_.string() + ".unreadable");
    // Replaces an earlier `.unreadable` file on POSIX, so only the latest is kept. This call also
    // resets `error`, which the message below tests.
    std::filesystem::rename(file_, aside, error);
    Console::print("Window state: ignoring the unreadable " + file_.string() + " (" + why + "); " +
                   (error ? "it could not be moved aside: " + error.message() : "moved to " + aside.string()) +
                   "; using the default size");
    return std::nullopt;
}

bool WindowStateStore::save(const WindowState& state) const
{
    if (!savesFiles()) return false;
    const nlohmann::json json = {
        {"width", state.width},
        {"height", state.height},
        {"fullScreen", state.fullScreen},
        {"maximized", state.maximized},
    };
    std::string error;
    if (writeFileAtomically(file_, json.dump(2) + "\n", &error)) return true;
    Console::print("Window state: cannot save " + file_.string() + ": " + error);
    return false;
}

}  // namespace platform
