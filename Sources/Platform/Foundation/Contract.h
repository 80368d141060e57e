#pragma once

#include <string_view>

namespace platform {

// A precondition that a caller can get wrong, stated at the declaration and checked where
// the call enters the platform:
//
//     if (!ZARVISH_EXPECTS(index <= subviews_.size(), "the index is at most the number of subviews")) return;
//
// A contract that holds answers true at the cost of its condition. A broken one either
// stops the process (`Contract::Failure::Stop`: the text and the place on standard error,
// then abort) or reports it (`Report`: once per place, a console line "Broken contract:
// <text> (<file>:<line>)" and the observer, the crash reporter) and answers false, so that
// the caller takes the safe way out that its `if` names. Debug and sanitizer builds stop,
// release builds report; the tests stop in every build.
// The place is taken with __FILE__ and __LINE__: clang 14 on libstdc++ 12 (the fuzz build)
// has no std::source_location.
#define ZARVISH_EXPECTS(condition, text) \
    (static_cast<bool>(condition) || ::platform::Contract::broken(text, __FILE__, __LINE__))

class Contract {
public:
    enum class Failure { Stop, Report };

    // The place of a contract relative to the source tree ("Sources/Platform/UI/Core/View.cpp").
    struct Breach {
        std::string_view text;
        std::string_view file;
        unsigned line = 0;
    };
    // Called once per place with each contract reported; any thread.
    using Observer = void (*)(const Breach& breach);

    // What ZARVISH_EXPECTS calls when its condition is false: stops, or reports and
    // answers false.
    static bool broken(std::string_view text, std::string_view file, unsigned line);

    [[nodiscard]] static Failure failure();
    // The build's choice until set. The test program sets Stop; a test of the release
    // path sets Report for a while.
    static void setFailure(Failure failure);

    // Replaces the observer; nullptr removes it.
    static void setObserver(Observer observer);

    // Forgets which places were reported, so that they report again. For tests.
    static void forgetReported();
};

}  // namespace platform
