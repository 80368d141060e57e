#include "Platform/Foundation/Console.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <mutex>
#include <thread>

#include "Platform/Foundation/MainQueue.h"

namespace platform {

namespace {
Console::Sink& installedSink()
{
    static Console::Sink sink;
    return sink;
}

// The thread that installed the sink, or the default id while lines go to standard output.
// Sinks are main-thread objects (a capture's vector, the driver's socket), so a line
// printed elsewhere reaches them through the main queue.
std::atomic<std::thread::id> sinkThread;

std::mutex& standardOutputMutex()
{
    static std::mutex mutex;
    return mutex;
}
}  // namespace

void Console::print(std::string_view line)
{
    const std::thread::id owner = sinkThread.load();
    if (owner != std::thread::id()) {
        if (owner == std::this_thread::get_id()) {
            if (const auto& sink = installedSink()) sink(std::string(line));
        } else {
            MainQueue::postToMain([text = std::string(line)] { Console::print(text); });
        }
        return;
    }
    std::lock_guard lock(standardOutputMutex());
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

void Console::setSink(Sink sink)
{
    sinkThread.store(sink ? std::this_thread::get_id() : std::thread::id());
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
