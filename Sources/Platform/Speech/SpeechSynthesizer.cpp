#include "Platform/Speech/SpeechSynthesizer.h"

#include "Platform/Foundation/RecordingServices.h"
#include "Platform/Speech/DeferredSpeechSynthesizer.h"
#include "Platform/Speech/RecordingSpeechSynthesizer.h"
#include "Platform/Speech/SpeechBackend.h"

namespace platform {

std::shared_ptr<SpeechSynthesizer> SpeechSynthesizer::make()
{
    // Automation and the tour record what is said instead of playing it.
    if (RecordingServices::shared().isRecording()) return std::make_shared<RecordingSpeechSynthesizer>();
    return std::make_shared<DeferredSpeechSynthesizer>(
        [](SpeechBackend& backend) { return backend.makeAudioOutput(); });
}

}  // namespace platform
