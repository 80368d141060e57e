/*
 * Sends each console line either to the one installed sink or to standard output, never both.
 * `ConsoleCapture` installs itself as that sink and gathers the lines.
 */
#include "Platform/Foundation/Console.h"

#include <algorithm>
#include <cstdio>

namespace platform {

namespace {
Console::Sink& installedSink()
{
    static Console::Sink sink;
    return sink;
}
}  // namespace

void Console::print(std::string_view line)
{
    if (const auto& sink = installedSink()) {
        sink(std::string(line));
        return;
    }
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    // Flushed per line, so that output sent to a pipe or file appears at once.
    std::fflush(stdout);
}

void Console::setSink(Sink sink)
{
    installedSink() = std::move(sink);
}

ConsoleCapture::ConsoleCapture()
{
    // The sink holds `this`, so a capture must stay where it was built.
    Console::setSink([this](const std::string& line) { lines_.push_back(line); });
}

ConsoleCapture::~ConsoleCapture()
{
    Console::setSink(nullptr);
}

bool ConsoleCapture::contains(std::string_view line) const
{
    return count(line) > 0;
}

std::size_t ConsoleCapture::count(std::string_view line) const
{
    return static_cast<std::size_t>(std::count(lines_.begin(), lines_.end(), line));
}

std::vector<std::string> ConsoleCapture::take()
{
    std::vector<std::string> taken;
    taken.swap(lines_);
    return taken;
}

}  // namespace platform
