#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "Platform/Foundation/Clock.h"

namespace platform {

// Identifies a posted task so that it can be cancelled. 0 is never a valid id.
using TaskId = std::uint64_t;

// The one queue on which all application code runs. Tasks run one after another on
// the main thread, in order of due time and then of posting.
//
// `post` may be called from any thread (that is how worker threads hand results back);
// everything else is for the main thread only, a contract (see `Contract`).
class MainQueue {
public:
    virtual ~MainQueue() = default;

    // Runs `task` on the main queue as soon as the tasks before it have run.
    virtual TaskId post(std::function<void()> task) = 0;

    // Runs `task` once, `delay` milliseconds from now (a negative delay counts as 0).
    virtual TaskId postAfter(Milliseconds delay, std::function<void()> task) = 0;

    // Runs `task` every `interval` milliseconds (at least 1) until cancelled; the first
    // run is one interval from now.
    virtual TaskId postRepeating(Milliseconds interval, std::function<void()> task) = 0;

    // Cancels a pending or repeating task. Cancelling an unknown or finished id does
    // nothing. A repeating task may cancel itself from inside its own run.
    virtual void cancel(TaskId id) = 0;

    // Blocks the main thread for `duration`. The virtual queue turns this into a jump
    // of its clocks, without running the tasks that come due meanwhile.
    virtual void sleep(Milliseconds duration) = 0;

    [[nodiscard]] virtual const Clock& clock() const = 0;

    // The installed queue. Until something is installed a Qt-backed queue is used, which
    // needs a QCoreApplication to run its tasks.
    [[nodiscard]] static MainQueue& main();

    // Posts `task` on the installed queue from any thread. Unlike `main().post`, it holds
    // the queue while posting, so a worker thread is safe from the main thread installing
    // another queue meanwhile (a task posted into a queue just replaced never runs).
    static TaskId postToMain(std::function<void()> task);

    // Installs the process's queue (the host at start-up, a test fixture for one test).
    // Passing nullptr restores the Qt-backed default.
    static void install(std::shared_ptr<MainQueue> queue);
};

}  // namespace platform
