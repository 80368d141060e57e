#include "Platform/Services/SpeechSynthesizer.h"

#include "Platform/Services/DeferredSpeechSynthesizer.h"
#include "Platform/Services/RecordingServices.h"
#include "Platform/Services/RecordingSpeechSynthesizer.h"
#include "Platform/Services/SpeechBackend.h"

namespace platform {

std::shared_ptr<SpeechSynthesizer> SpeechSynthesizer::make()
{
    // Automation and the tour record what is said instead of playing it.
    if (RecordingServices::shared().isRecording()) return std::make_shared<RecordingSpeechSynthesizer>();
    return std::make_shared<DeferredSpeechSynthesizer>(
        [](SpeechBackend& backend) { return backend.makeAudioOutput(); });
}

}  // namespace platform
