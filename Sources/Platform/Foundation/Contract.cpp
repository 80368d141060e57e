#include "Platform/Foundation/Contract.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <set>
#include <string>
#include <utility>

#include "Platform/Foundation/Console.h"

namespace platform {

namespace {
#if !defined(NDEBUG) || defined(ZARVISH_CONTRACTS_STOP)
constexpr Contract::Failure kBuildFailure = Contract::Failure::Stop;
#else
constexpr Contract::Failure kBuildFailure = Contract::Failure::Report;
#endif

std::atomic<Contract::Failure> currentFailure{kBuildFailure};
std::atomic<Contract::Observer> currentObserver{nullptr};

// A contract may break on any thread (posting from a worker is one of them).
std::mutex& reportedMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::set<std::pair<std::string, unsigned>>& reportedPlaces()
{
    static std::set<std::pair<std::string, unsigned>> places;
    return places;
}

std::string_view fromSourceTree(std::string_view file)
{
    for (const std::string_view root : {"/Sources/", "/Tests/"}) {
        if (const auto at = file.rfind(root); at != std::string_view::npos) return file.substr(at + 1);
    }
    return file;
}
}  // namespace

bool Contract::broken(std::string_view text, std::string_view file, unsigned line)
{
    const Breach breach{text, fromSourceTree(file), line};
    if (failure() == Failure::Stop) {
        std::fprintf(stderr, "Broken contract: %.*s (%.*s:%u)\n", static_cast<int>(breach.text.size()),
                     breach.text.data(), static_cast<int>(breach.file.size()), breach.file.data(), breach.line);
        std::fflush(stderr);
        std::abort();
    }
    {
        std::lock_guard lock(reportedMutex());
        if (!reportedPlaces().emplace(std::string(breach.file), breach.line).second) return false;
    }
    Console::print("Broken contract: " + std::string(breach.text) + " (" + std::string(breach.file) + ":" +
                   std::to_string(breach.line) + ")");
    if (const Observer observer = currentObserver.load()) observer(breach);
    return false;
}

Contract::Failure Contract::failure()
{
    return currentFailure.load();
}

void Contract::setFailure(Failure failure)
{
    currentFailure.store(failure);
}

void Contract::setObserver(Observer observer)
{
    currentObserver.store(observer);
}

void Contract::forgetReported()
{
    std::lock_guard lock(reportedMutex());
    reportedPlaces().clear();
}

}  // namespace platform
