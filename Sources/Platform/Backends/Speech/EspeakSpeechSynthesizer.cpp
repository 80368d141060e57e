/*
 * Speaks one utterance at a time by linking the shared engine to the audio output. `speak` starts
 * the output and an engine job, `received` passes each chunk on, and `ended` records that
 * synthesis is over. An utterance is over only when synthesis has ended and its queued audio has
 * run out, in either order, so `ended` and the output's `onDrained` both lead to `reportIfOver`,
 * which reports it once.
 */
#include "Platform/Backends/Speech/EspeakSpeechSynthesizer.h"

#include <vector>

namespace platform {

struct EspeakSpeechSynthesizer::Speech {
    SpeechUtterance utterance;
    EspeakEngine::JobId job = 0;
    std::vector<std::uint64_t> wordStarts;
    // Samples taken from chunks so far, whereas `synthesisedSamples` is the total the engine gives
    // at the end.
    std::uint64_t receivedSamples = 0;
    std::uint64_t synthesisedSamples = 0;
    bool cancelled = false;
    bool synthesisEnded = false;
    bool reported = false;
};

EspeakSpeechSynthesizer::EspeakSpeechSynthesizer(std::shared_ptr<AudioOutput> output) : output_(std::move(output))
{
    output_->onDrained = [this] {
        if (current_) reportIfOver(current_);
    };
}

EspeakSpeechSynthesizer::~EspeakSpeechSynthesizer()
{
    // The handler holds a bare `this` and the output is shared, so it goes first.
    output_->onDrained = nullptr;
    if (current_) EspeakEngine::shared().cancel(current_->job);
    output_->stop();
}

void EspeakSpeechSynthesizer::speak(const SpeechUtterance& utterance)
{
    // Must come before `start`, as cancelling stops the output.
    if (current_) cancel(current_);

    auto& engine = EspeakEngine::shared();
    auto speech = std::make_shared<Speech>();
    speech->utterance = utterance;
    current_ = speech;
    output_->start(engine.sampleRate());

    const std::weak_ptr<EspeakSpeechSynthesizer> weakSelf = weak_from_this();
    speech->job = engine.synthesize(
        utterance,
        [weakSelf, speech](EspeakEngine::Chunk chunk) {
            if (const auto self = weakSelf.lock()) self->received(speech, std::move(chunk));
        },
        [weakSelf, speech](bool, std::uint64_t samples) {
            if (const auto self = weakSelf.lock()) self->ended(speech, samples);
        });
}

bool EspeakSpeechSynthesizer::stopSpeaking(SpeechBoundary boundary)
{
    if (!current_) return false;
    const auto speech = current_;
    // A second stop at a word boundary, while the first is still playing out, acts as an immediate
    // one.
    if (boundary == SpeechBoundary::Immediate || speech->cancelled) {
        cancel(speech);
        return true;
    }

    speech->cancelled = true;
    EspeakEngine::shared().cancel(speech->job);
    const std::uint64_t played = output_->playedSamples();
    // With word starts 0, 8000 and 15000 and 9000 samples played, the cut is 15000; with no later
    // start, everything received plays.
    std::uint64_t cut = speech->receivedSamples;
    for (const auto start : speech->wordStarts) {
        if (start > played) {
            cut = start;
            break;
        }
    }
    output_->truncate(cut);
    reportIfOver(speech);
    return true;
}

void EspeakSpeechSynthesizer::received(const std::shared_ptr<Speech>& speech, EspeakEngine::Chunk chunk)
{
    if (speech != current_ || speech->cancelled) return;
    speech->wordStarts.insert(speech->wordStarts.end(), chunk.wordStarts.begin(), chunk.wordStarts.end());
    speech->receivedSamples += chunk.samples.size();
    if (!chunk.samples.empty()) output_->write(std::move(chunk.samples));
}

void EspeakSpeechSynthesizer::ended(const std::shared_ptr<Speech>& speech, std::uint64_t samples)
{
    speech->synthesisEnded = true;
    speech->synthesisedSamples = samples;
    reportIfOver(speech);
}

void EspeakSpeechSynthesizer::cancel(std::shared_ptr<Speech> speech)
{
    speech->cancelled = true;
    EspeakEngine::shared().cancel(speech->job);
    output_->stop();
    // No longer current, the speech need not wait for the queue; if synthesis is still running,
    // the report comes from `ended`.
    if (speech == current_) current_.reset();
    reportIfOver(speech);
}

void EspeakSpeechSynthesizer::reportIfOver(std::shared_ptr<Speech> speech)
{
    if (speech->reported || !speech->synthesisEnded) return;
    if (speech == current_ && output_->queuedSamples() > 0) return;
    speech->reported = true;
    // Cleared before the callback, so a handler that calls `speak` starts afresh.
    if (speech == current_) current_.reset();
    if (onUtteranceEnd) {
        onUtteranceEnd(SpeechReport{speech->utterance, speech->cancelled ? SpeechEnd::Cancelled : SpeechEnd::Finished,
                                    speech->synthesisedSamples});
    }
}

}  // namespace platform
