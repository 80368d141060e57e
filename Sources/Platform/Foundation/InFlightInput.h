#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

namespace platform {

// Input from outside the process that is on its way and not yet handled: requests that
// were started and not yet answered, streams with data waiting to be read, changes of
// watched files not yet read. Services that take such input register here, so that a
// driver on virtual time can wait until what was started has arrived (the automation
// driver's `settle`) without knowing any service. Main thread only.
class InFlightInput {
public:
    // Counts one unit of input in flight while it is held: take one when a request
    // starts, drop it once the answer has been handled. Moving it moves the unit.
    class Token {
    public:
        Token() = default;
        ~Token() { release(); }
        Token(Token&& other) noexcept : held_(other.held_) { other.held_ = false; }
        Token& operator=(Token&& other) noexcept;
        Token(const Token&) = delete;
        Token& operator=(const Token&) = delete;

        // Drops the unit (nothing when none is held).
        void release();
        [[nodiscard]] bool isHeld() const { return held_; }

    private:
        friend class InFlightInput;
        bool held_ = false;
    };

    // A source that knows its own units in flight (a stream whose bytes wait, a watched
    // file changed since it was read) and is asked at each count, for as long as the
    // registration lives.
    class Source {
    public:
        Source() = default;
        ~Source() { remove(); }
        Source(Source&& other) noexcept : id_(other.id_) { other.id_ = 0; }
        Source& operator=(Source&& other) noexcept;
        Source(const Source&) = delete;
        Source& operator=(const Source&) = delete;

        void remove();

    private:
        friend class InFlightInput;
        std::uint64_t id_ = 0;
    };

    [[nodiscard]] static Token begin();
    // `count` must not register or remove sources.
    [[nodiscard]] static Source addSource(std::function<std::size_t()> count);

    // The units in flight now: the tokens held plus what every source answers.
    [[nodiscard]] static std::size_t count();
};

}  // namespace platform
