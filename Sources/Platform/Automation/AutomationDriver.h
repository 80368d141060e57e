#pragma once

#include <cstdio>
#include <istream>

namespace platform {

class AutomationSession;

// The line protocol of `zarvish --automation` over a session: reads one JSON command
// per line from `input` and writes exactly one JSON answer line per line read to
// `output`, in order, flushing each. Ends at the end of the input or after answering
// `quit`; answers the process's exit status (0).
class AutomationDriver {
public:
    explicit AutomationDriver(AutomationSession& session) : session_(session) {}

    // Reads on the calling thread, between commands: for a session on virtual time, where
    // nothing may run between commands anyway.
    int run(std::istream& input, std::FILE* output);

    // Reads on a thread of its own and runs Qt's event loop meanwhile, so that the
    // application goes on living between commands (timers, network, animations,
    // painting). Lines reach the main thread through the main queue and are performed
    // one at a time, in order: a line that arrives while a command waits (`advance` on
    // real time) is taken after it. Needs a QCoreApplication and the Qt-backed main
    // queue; `input` must stay readable for the life of the process (standard input),
    // since a read in progress at the end is left to the process's exit.
    int runLive(std::istream& input, std::FILE* output);

private:
    AutomationSession& session_;
};

}  // namespace platform
