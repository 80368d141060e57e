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

    int run(std::istream& input, std::FILE* output);

  private:
    AutomationSession& session_;
};

}  // namespace platform
