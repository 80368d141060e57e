/*
 * Runs espeak-ng on one worker thread and posts the audio to the main thread. synthesize queues a
 * Job; run takes it, perform hands its text to espeak, synthCallback posts each piece, and finish
 * posts the end. mutex_ guards the queue, the live list, the id counter and the stop flag, while
 * cancelling goes through an atomic flag on the job. The poster has to be installed first, as
 * results go nowhere without it.
 */
#include "Platform/Backends/Speech/EspeakEngine.h"

#include <espeak-ng/speak_lib.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <future>

namespace platform {

// Shared by the queue, the live list and the posted tasks, so its handlers last until the final
// task has run.
struct EspeakEngine::Job {
    JobId id = 0;
    SpeechUtterance utterance;
    ChunkHandler onChunk;
    EndHandler onEnd;
    std::atomic<bool> cancelled{false};
    std::uint64_t samples = 0;  // worker thread only
    // Copied from the engine because synthCallback has no engine to ask.
    int sampleRate = 0;
};

namespace {

// espeak hands audio over in pieces of this many milliseconds: the longest a cancelled
// job goes on synthesising.
constexpr int kBufferMilliseconds = 100;
constexpr const char* kDefaultVoice = "en";

EspeakEngine::MainThreadPoster mainThreadPoster = nullptr;

void postToMain(std::function<void()> task)
{
    // Without a poster the task is dropped and its handler never runs.
    if (mainThreadPoster) mainThreadPoster(std::move(task));
}

// The job being synthesised; set and read on the worker thread only.
thread_local std::shared_ptr<EspeakEngine::Job> runningJob;

int synthCallback(short* wav, int sampleCount, espeak_EVENT* events)
{
    const auto job = runningJob;
    // Returning 1 tells espeak to stop synthesising; 0 lets it go on.
    if (!job || job->cancelled) return 1;

    EspeakEngine::Chunk chunk;
    for (auto* event = events; event != nullptr && event->type != espeakEVENT_LIST_TERMINATED; ++event) {
        if (event->type == espeakEVENT_WORD && event->audio_position >= 0) {
            // Milliseconds to samples: 1500 ms at 22050 Hz gives 33075. The casts come before the
            // product, which would overflow a 32-bit int after about 97 seconds at that rate.
            chunk.wordStarts.push_back(static_cast<std::uint64_t>(event->audio_position) *
                                       static_cast<std::uint64_t>(job->sampleRate) / 1000);
        }
    }
    // Copied because the buffer belongs to espeak, and the chunk is used later on another thread.
    if (wav != nullptr && sampleCount > 0) chunk.samples.assign(wav, wav + sampleCount);
    if (chunk.samples.empty() && chunk.wordStarts.empty()) return 0;

    job->samples += chunk.samples.size();
    postToMain([job, chunk = std::move(chunk)]() mutable {
        // Tested again on the main thread: a chunk posted before cancel may still be waiting, and
        // this drops it.
        if (!job->cancelled && job->onChunk) job->onChunk(std::move(chunk));
    });
    return 0;
}

std::string lowercased(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

}  // namespace

void EspeakEngine::setMainThreadPoster(MainThreadPoster poster)
{
    mainThreadPoster = poster;
}

EspeakEngine& EspeakEngine::shared()
{
    static EspeakEngine engine;
    return engine;
}

EspeakEngine::EspeakEngine()
{
    std::promise<int> started;
    auto rate = started.get_future();
    // Started in the body, not the initialiser list, because worker_ is declared before the mutex
    // and queue that run uses.
    worker_ = std::thread([this, &started] { run([&started](int sampleRate) { started.set_value(sampleRate); }); });
    // Waits until the worker has tried to start espeak, so sampleRate_ is settled before
    // synthesize copies it.
    sampleRate_ = rate.get();
}

EspeakEngine::~EspeakEngine()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        // Makes a running job stop at its next callback, so the join below need not wait for the
        // whole text.
        for (const auto& job : live_) job->cancelled = true;
    }
    wake_.notify_all();
    if (worker_.joinable()) worker_.join();
}

int EspeakEngine::wordsPerMinute(double rate)
{
    // Rates outside the range are clamped, so the result stays between espeak's minimum and
    // maximum.
    const double fraction = std::clamp(rate / SpeechUtterance::kMaximumSpeechRate, 0.0, 1.0);
    const double normal = SpeechUtterance::kDefaultSpeechRate / SpeechUtterance::kMaximumSpeechRate;
    const double wpm =
        fraction <= normal
            ? espeakRATE_MINIMUM + (espeakRATE_NORMAL - espeakRATE_MINIMUM) * fraction / normal
            : espeakRATE_NORMAL + (espeakRATE_MAXIMUM - espeakRATE_NORMAL) * (fraction - normal) / (1.0 - normal);
    // Adding 0.5 rounds to nearest: a fraction of 0.25 lies halfway from 80 to 175, and 127.5
    // becomes 128.
    return static_cast<int>(wpm + 0.5);
}

EspeakEngine::JobId EspeakEngine::synthesize(const SpeechUtterance& utterance, ChunkHandler onChunk, EndHandler onEnd)
{
    auto job = std::make_shared<Job>();
    job->utterance = utterance;
    job->onChunk = std::move(onChunk);
    job->onEnd = std::move(onEnd);
    job->sampleRate = sampleRate_;
    {
        std::lock_guard lock(mutex_);
        job->id = nextId_++;
        // Both lists are filled under one lock, so the worker cannot finish the job before it is
        // in live_.
        jobs_.push_back(job);
        live_.push_back(job);
    }
    wake_.notify_one();
    return job->id;
}

void EspeakEngine::cancel(JobId id)
{
    std::lock_guard lock(mutex_);
    for (const auto& job : live_) {
        // Only sets the flag. A queued job stays in line until run takes it, skips perform and
        // still reports its end with completed false.
        if (job->id == id) job->cancelled = true;
    }
}

void EspeakEngine::run(std::function<void(int)> initialised)
{
    const int sampleRate =
        espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, kBufferMilliseconds, nullptr, espeakINITIALIZE_DONT_EXIT);
    const bool ready = sampleRate > 0;
    if (ready) espeak_SetSynthCallback(synthCallback);
    // Called on failure as well, since the constructor is blocked until it gets a value.
    initialised(ready ? sampleRate : 0);

    for (;;) {
        std::shared_ptr<Job> job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
            // Stopping wins over waiting jobs: those still queued are dropped without an onEnd.
            if (stopping_) break;
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        if (ready && !job->cancelled) perform(job);
        // The flag is read again, so a job cancelled during perform is reported as not completed.
        finish(job, ready && !job->cancelled);
    }
    if (ready) espeak_Terminate();
}

void EspeakEngine::perform(const std::shared_ptr<Job>& job)
{
    const auto& utterance = job->utterance;
    // espeak's language names are lower case, so "en-US" is looked up as "en-us".
    const std::string voice = utterance.voiceLanguage ? lowercased(*utterance.voiceLanguage) : kDefaultVoice;
    if (espeak_SetVoiceByName(voice.c_str()) != EE_OK) espeak_SetVoiceByName(kDefaultVoice);
    espeak_SetParameter(espeakRATE, wordsPerMinute(utterance.rate), 0);

    runningJob = job;
    // The size includes the terminating zero. In synchronous mode the callbacks run inside this
    // call, so runningJob must be set before it and can be cleared right after.
    espeak_Synth(utterance.text.c_str(), utterance.text.size() + 1, 0, POS_CHARACTER, 0, espeakCHARS_UTF8, nullptr,
                 nullptr);
    runningJob.reset();
}

void EspeakEngine::finish(const std::shared_ptr<Job>& job, bool completed)
{
    {
        std::lock_guard lock(mutex_);
        std::erase(live_, job);
        // During shutdown nothing more is posted, so the job's onEnd does not run.
        if (stopping_) return;
    }
    // Posted after the job's last chunk and last change to samples, so a poster that keeps order
    // delivers the end last with the full count.
    postToMain([job, completed] {
        if (job->onEnd) job->onEnd(completed, job->samples);
    });
}

}  // namespace platform
