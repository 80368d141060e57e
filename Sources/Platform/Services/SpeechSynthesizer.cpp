#include "Platform/Services/SpeechSynthesizer.h"

#include "Platform/Services/EspeakSpeechSynthesizer.h"
#include "Platform/Services/QtAudioOutput.h"
#include "Platform/Services/RecordingServices.h"
#include "Platform/Services/RecordingSpeechSynthesizer.h"

namespace platform {

std::shared_ptr<SpeechSynthesizer> SpeechSynthesizer::make()
{
    // Automation and the tour record what is said instead of playing it.
    if (RecordingServices::shared().isRecording()) return std::make_shared<RecordingSpeechSynthesizer>();
    return std::make_shared<EspeakSpeechSynthesizer>(std::make_shared<QtAudioOutput>());
}

}  // namespace platform
