#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "Platform/Speech/SpeechUtterance.h"

namespace platform {

// espeak-ng, which is process-global: it is initialised once, on the engine's one worker
// thread, and every call into it is made there, one job after another. Synthesis never
// runs on the main thread.
//
// Rates: the utterance's fraction of the maximum maps to espeak's words per minute,
// piecewise linearly so that the default fraction is espeak's normal pace:
// 0 -> 80, 0.5 -> 175, 1 -> 450.
class EspeakEngine {
public:
    using JobId = std::uint64_t;

    struct Chunk {
        std::vector<std::int16_t> samples;  // mono signed 16-bit PCM at `sampleRate()`
        // Sample offsets, from the start of the utterance, at which words in this chunk
        // begin.
        std::vector<std::uint64_t> wordStarts;
    };
    // Both run on the main queue (through the poster). `onChunk` runs for each piece of audio in order, never
    // after the job was cancelled; `onEnd` runs once, last, even for a cancelled job,
    // with whether synthesis ran to the end and how many samples it produced.
    using ChunkHandler = std::function<void(Chunk chunk)>;
    using EndHandler = std::function<void(bool completed, std::uint64_t samples)>;

    [[nodiscard]] static EspeakEngine& shared();

    // How the engine hands its handlers to the main queue; it may be called from any
    // thread. Set once, before the first `shared()`: the engine lives in a module that
    // cannot reach the application's queue itself.
    using MainThreadPoster = void (*)(std::function<void()> task);
    static void setMainThreadPoster(MainThreadPoster poster);

    ~EspeakEngine();
    EspeakEngine(const EspeakEngine&) = delete;
    EspeakEngine& operator=(const EspeakEngine&) = delete;

    // Samples per second of the audio produced; 0 when espeak-ng could not start, in
    // which case every job ends at once with no samples.
    [[nodiscard]] int sampleRate() const { return sampleRate_; }

    // Queues the synthesis of `utterance` behind the jobs already queued.
    JobId synthesize(const SpeechUtterance& utterance, ChunkHandler onChunk, EndHandler onEnd);

    // Aborts a job, queued or running (at the next piece of audio espeak hands over).
    // Main thread only, so that no `onChunk` of the job runs after this call. An
    // unknown or finished id is ignored.
    void cancel(JobId id);

    // espeak's words per minute for a fraction of the maximum rate.
    [[nodiscard]] static int wordsPerMinute(double rate);

    struct Job;  // opaque to users

private:
    EspeakEngine();
    void run(std::function<void(int)> initialised);
    void perform(const std::shared_ptr<Job>& job);
    void finish(const std::shared_ptr<Job>& job, bool completed);

    std::thread worker_;
    int sampleRate_ = 0;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::shared_ptr<Job>> jobs_;
    std::vector<std::shared_ptr<Job>> live_;  // queued or running, for `cancel`
    JobId nextId_ = 1;
    bool stopping_ = false;
};

}  // namespace platform
