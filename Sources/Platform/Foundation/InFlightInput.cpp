#include "Platform/Foundation/InFlightInput.h"

#include <map>
#include <utility>

namespace platform {

namespace {
struct Registry {
    std::size_t tokens = 0;
    // Starts at 1, so that 0 can mean a handle without a registration.
    std::uint64_t nextSource = 1;
    std::map<std::uint64_t, std::function<std::size_t()>> sources;
};

// Never destroyed: its tokens and sources live in services that may be dropped while the
// statics of the process are destroyed, in an order across files that no one chooses.
Registry& registry()
{
    static auto* const shared = new Registry;
    return *shared;
}
}  // namespace

InFlightInput::Token& InFlightInput::Token::operator=(Token&& other) noexcept
{
    if (this != &other) {
        release();
        held_ = std::exchange(other.held_, false);
    }
    return *this;
}

void InFlightInput::Token::release()
{
    if (!held_) return;
    held_ = false;
    --registry().tokens;
}

InFlightInput::Source& InFlightInput::Source::operator=(Source&& other) noexcept
{
    if (this != &other) {
        remove();
        id_ = std::exchange(other.id_, 0);
    }
    return *this;
}

void InFlightInput::Source::remove()
{
    if (id_ == 0) return;
    registry().sources.erase(id_);
    id_ = 0;
}

InFlightInput::Token InFlightInput::begin()
{
    Token token;
    token.held_ = true;
    ++registry().tokens;
    return token;
}

InFlightInput::Source InFlightInput::addSource(std::function<std::size_t()> count)
{
    Source source;
    // Calling an empty function would throw at the next count, so none is stored; removing the
    // returned handle does nothing.
    if (!count) return source;
    source.id_ = registry().nextSource++;
    registry().sources.emplace(source.id_, std::move(count));
    return source;
}

std::size_t InFlightInput::count()
{
    std::size_t total = registry().tokens;
    for (const auto& [id, count] : registry().sources) total += count();
    return total;
}

}  // namespace platform
