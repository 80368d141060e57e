#pragma once

#include <memory>

namespace platform {

// Whether the desktop has a program registered for "mailto:" addresses, asked of
// `xdg-mime query default x-scheme-handler/mailto` once per process without blocking:
// the question runs as a child process whose answer the Qt event loop delivers on the
// main thread. An `xdg-mime` that is missing, fails, prints nothing or has not answered
// within 3 seconds (it is then killed) means no program. Main thread only.
class MailHandlerLookup : public std::enable_shared_from_this<MailHandlerLookup> {
public:
    enum class Answer { Unknown, Found, Missing };

    MailHandlerLookup();
    ~MailHandlerLookup();
    MailHandlerLookup(const MailHandlerLookup&) = delete;
    MailHandlerLookup& operator=(const MailHandlerLookup&) = delete;

    [[nodiscard]] static MailHandlerLookup& shared();

    // Asks the desktop, the first time only (ahead of need: at launch).
    void start();
    // The answer so far: Unknown until `xdg-mime` has answered. Starts the question.
    [[nodiscard]] Answer answer();

private:
    struct Query;  // the xdg-mime child process
    void finish(Answer answer);

    std::unique_ptr<Query> query_;
    bool started_ = false;
    Answer answer_ = Answer::Unknown;
};

}  // namespace platform
