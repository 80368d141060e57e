/*
 * Models an audio device with running totals only: write() raises written_ up to limit_, play()
 * raises played_, and their difference is the queue.
 */
#include "Support/RecordingAudioOutput.h"

#include <algorithm>

void RecordingAudioOutput::start(int sampleRate)
{
    sampleRate_ = sampleRate;
    ++starts_;
    written_ = played_ = 0;
    limit_ = UINT64_MAX;
}

void RecordingAudioOutput::write(std::vector<std::int16_t> samples)
{
    ++writes_;
    written_ = std::min(limit_, written_ + samples.size());
}

void RecordingAudioOutput::stop()
{
    ++stops_;
    written_ = played_;
}

void RecordingAudioOutput::truncate(std::uint64_t count)
{
    limit_ = std::min(limit_, count);
    // With 100 played and 300 written, a count of 150 leaves 50 queued.
    written_ = std::max(played_, std::min(written_, limit_));
}

void RecordingAudioOutput::play(std::uint64_t count)
{
    played_ += std::min(count, queuedSamples());
    // Also fires when nothing was queued before the call.
    if (queuedSamples() == 0 && onDrained) onDrained();
}
