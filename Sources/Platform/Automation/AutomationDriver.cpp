#include "Platform/Automation/AutomationDriver.h"

#include <QEventLoop>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "Platform/Automation/AutomationSession.h"
#include "Platform/Foundation/MainQueue.h"

namespace platform {

namespace {

void stripCarriageReturn(std::string& line)
{
    if (!line.empty() && line.back() == '\r') line.pop_back();
}

void writeAnswer(const nlohmann::json& answer, std::FILE* output)
{
    const std::string text = answer.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    std::fwrite(text.data(), 1, text.size(), output);
    std::fflush(output);
}

// What the reader thread and the main thread share in live mode. Everything but `mutex`
// and `closed` is the main thread's.
struct LiveState {
    std::mutex mutex;
    // Set (under `mutex`) when the driver has ended: the reader posts nothing more and
    // tasks already posted do nothing.
    bool closed = false;

    std::deque<std::optional<std::string>> lines;  // nothing: the end of the input
    bool busy = false;
    AutomationSession* session = nullptr;
    std::FILE* output = nullptr;
    QEventLoop* loop = nullptr;
};

// Performs the lines that have arrived, one after another. A command that waits in a
// nested event loop may let further lines arrive; they wait for the outer call.
void performArrivedLines(const std::shared_ptr<LiveState>& state)
{
    if (state->busy || state->closed) return;
    state->busy = true;
    bool ended = false;
    while (!state->lines.empty() && !ended) {
        std::optional<std::string> line = std::move(state->lines.front());
        state->lines.pop_front();
        if (!line) {
            ended = true;
            break;
        }
        writeAnswer(state->session->performLine(*line), state->output);
        ended = state->session->quitRequested();
    }
    state->busy = false;
    if (!ended) return;
    {
        std::lock_guard lock(state->mutex);
        state->closed = true;
    }
    state->loop->quit();
}

}  // namespace

int AutomationDriver::run(std::istream& input, std::FILE* output)
{
    std::string line;
    while (std::getline(input, line)) {
        stripCarriageReturn(line);
        writeAnswer(session_.performLine(line), output);
        if (session_.quitRequested()) break;
    }
    return 0;
}

int AutomationDriver::runLive(std::istream& input, std::FILE* output)
{
    QEventLoop loop;
    auto state = std::make_shared<LiveState>();
    state->session = &session_;
    state->output = output;
    state->loop = &loop;

    const auto deliver = [state](std::optional<std::string> line) {
        // Under the lock, so that nothing is posted once the driver has ended.
        std::lock_guard lock(state->mutex);
        if (state->closed) return false;
        MainQueue::postToMain([state, line = std::move(line)]() mutable {
            if (state->closed) return;
            state->lines.push_back(std::move(line));
            performArrivedLines(state);
        });
        return true;
    };
    std::thread reader([deliver, &input] {
        std::string line;
        while (std::getline(input, line)) {
            stripCarriageReturn(line);
            if (!deliver(line)) return;
        }
        deliver(std::nullopt);
    });
    // A read still waiting after `quit` ends with the process.
    reader.detach();

    loop.exec();
    return 0;
}

}  // namespace platform
