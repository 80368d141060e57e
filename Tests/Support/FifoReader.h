#pragma once

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>

// Reads what a writer puts into the FIFO at `path` until that writer closes it, for at
// most ten seconds; answers what came.
inline std::string drainFifo(const std::filesystem::path& path)
{
    const int fifo = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fifo < 0) return {};
    std::string received;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    bool wroteOnce = false;
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd ready{fifo, POLLIN, 0};
        if (::poll(&ready, 1, 100) <= 0) continue;
        char buffer[4096];
        const ssize_t got = ::read(fifo, buffer, sizeof buffer);
        if (got > 0) {
            received.append(buffer, static_cast<std::size_t>(got));
            wroteOnce = true;
        } else if (got == 0 && wroteOnce) {
            break;
        }
    }
    ::close(fifo);
    return received;
}
