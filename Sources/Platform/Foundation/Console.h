#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The single sink for the application's console lines. Lines go to standard output
// unless a sink is installed (the automation driver and tests install one).
class Console {
public:
    using Sink = std::function<void(const std::string& line)>;

    // Prints one line; `line` carries no trailing newline. Any thread: standard output is
    // written whole lines at a time, and a line for an installed sink printed off the
    // sink's thread reaches it on the main queue's next turn.
    static void print(std::string_view line);

    // Replaces the sink; nullptr restores standard output. Main thread only.
    static void setSink(Sink sink);
};

// Collects every console line printed while it exists; restores standard output when
// it goes away. For tests and the automation driver.
class ConsoleCapture {
public:
    ConsoleCapture();
    ~ConsoleCapture();
    ConsoleCapture(const ConsoleCapture&) = delete;
    ConsoleCapture& operator=(const ConsoleCapture&) = delete;

    [[nodiscard]] const std::vector<std::string>& lines() const { return lines_; }
    [[nodiscard]] bool contains(std::string_view line) const;
    [[nodiscard]] std::size_t count(std::string_view line) const;

    // Answers the lines since the last call and forgets them.
    std::vector<std::string> take();

private:
    std::vector<std::string> lines_;
};

}  // namespace platform
