#include "Platform/Speech/DeferredSpeechSynthesizer.h"

#include "Platform/Foundation/MainQueue.h"
#include "Platform/Speech/SpeechBackend.h"

namespace platform {

DeferredSpeechSynthesizer::DeferredSpeechSynthesizer(OutputMaker makeOutput) : makeOutput_(std::move(makeOutput)) {}

DeferredSpeechSynthesizer::~DeferredSpeechSynthesizer()
{
    if (engine_) engine_->onUtteranceEnd = nullptr;
}

SpeechSynthesizer* DeferredSpeechSynthesizer::engine()
{
    if (looked_) return engine_.get();
    looked_ = true;
    SpeechBackend* backend = SpeechBackend::shared();
    if (!backend) return nullptr;
    engine_ = backend->makeSynthesizer(makeOutput_(*backend));
    engine_->onUtteranceEnd = [this](const SpeechReport& report) {
        if (onUtteranceEnd) onUtteranceEnd(report);
    };
    return engine_.get();
}

void DeferredSpeechSynthesizer::speak(const SpeechUtterance& utterance)
{
    if (SpeechSynthesizer* synthesizer = engine()) {
        synthesizer->speak(utterance);
        return;
    }
    const std::weak_ptr<DeferredSpeechSynthesizer> weakSelf = weak_from_this();
    MainQueue::main().post([weakSelf, utterance] {
        const auto self = weakSelf.lock();
        if (self && self->onUtteranceEnd) self->onUtteranceEnd(SpeechReport{utterance, SpeechEnd::Cancelled, 0});
    });
}

bool DeferredSpeechSynthesizer::stopSpeaking(SpeechBoundary boundary)
{
    // Nothing can be speaking before the engine is there: stopping loads nothing.
    return engine_ && engine_->stopSpeaking(boundary);
}

bool DeferredSpeechSynthesizer::isSpeaking() const
{
    return engine_ && engine_->isSpeaking();
}

bool DeferredSpeechSynthesizer::isAvailable()
{
    return engine() != nullptr;
}

}  // namespace platform
