/*
 * Plays 16-bit mono samples through a Qt sink that takes only as much as it has room for. `write`
 * appends to `pending_`, `feed` moves bytes from there into the sink, and the timer repeats `feed`
 * while any are left. `checkDrained` calls `onDrained` once both are empty, prompted by the sink
 * going idle or by `truncate`.
 */
#include "Platform/Backends/Speech/QtAudioOutput.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QMediaDevices>
#include <QTimer>
#include <algorithm>

namespace platform {

namespace {
constexpr int kFeedIntervalMilliseconds = 20;
constexpr qsizetype kBytesPerSample = 2;
}  // namespace

QtAudioOutput::QtAudioOutput() : feedTimer_(std::make_unique<QTimer>())
{
    feedTimer_->setInterval(kFeedIntervalMilliseconds);
    QObject::connect(feedTimer_.get(), &QTimer::timeout, [this] { feed(); });
}

QtAudioOutput::~QtAudioOutput()
{
    stop();
}

void QtAudioOutput::start(int sampleRate)
{
    stop();
    sampleRate_ = sampleRate;
    written_ = 0;
    limit_ = UINT64_MAX;
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull() || sampleRate <= 0) return;

    QAudioFormat format;
    format.setSampleRate(sampleRate);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Int16);
    if (!device.isFormatSupported(format)) return;

    sink_ = std::make_unique<QAudioSink>(device, format);
    QObject::connect(sink_.get(), &QAudioSink::stateChanged, sink_.get(), [this](QAudio::State state) {
        // The sink also goes idle when it merely runs short, which is why `checkDrained` looks at
        // `pending_` first.
        if (state == QAudio::IdleState) checkDrained();
    });
    device_ = sink_->start();
    if (device_ == nullptr) sink_.reset();
}

void QtAudioOutput::write(std::vector<std::int16_t> samples)
{
    // With a limit of 15000 and 14000 written, a block of 3000 samples is cut to 1000.
    const std::uint64_t room = limit_ > written_ ? limit_ - written_ : 0;
    const auto count = static_cast<std::uint64_t>(std::min<std::uint64_t>(samples.size(), room));
    // Counted even without a sink, where `playedSamples` answers this number.
    written_ += count;
    if (!sink_ || count == 0) return;
    pending_.append(reinterpret_cast<const char*>(samples.data()), static_cast<qsizetype>(count) * kBytesPerSample);
    feed();
}

void QtAudioOutput::stop()
{
    feedTimer_->stop();
    pending_.clear();
    if (sink_) {
        // Taken out of the member and disconnected first, so that stopping it cannot lead back
        // into `checkDrained`.
        auto sink = std::move(sink_);
        device_ = nullptr;
        sink->disconnect();
        sink->reset();
        sink->stop();
    }
}

void QtAudioOutput::truncate(std::uint64_t count)
{
    limit_ = std::min(limit_, count);
    if (written_ <= limit_) return;
    const auto excessBytes = static_cast<qsizetype>(written_ - limit_) * kBytesPerSample;
    // Only bytes still pending can be withdrawn; what the sink already holds plays on.
    pending_.chop(std::min(excessBytes, pending_.size()));
    written_ = limit_;
    // The sink may be idle already, and then no state change would follow to report the end.
    checkDrained();
}

std::uint64_t QtAudioOutput::queuedSamples() const
{
    if (!sink_) return 0;
    const qsizetype inSink = std::max<qsizetype>(0, sink_->bufferSize() - sink_->bytesFree());
    return static_cast<std::uint64_t>((pending_.size() + inSink) / kBytesPerSample);
}

std::uint64_t QtAudioOutput::playedSamples() const
{
    if (!sink_) return written_;
    // Half a second at 22050 Hz is 500000 * 22050 / 1000000 = 11025 samples.
    return static_cast<std::uint64_t>(sink_->processedUSecs() * sampleRate_ / 1'000'000);
}

void QtAudioOutput::feed()
{
    if (!sink_ || device_ == nullptr) return;
    while (!pending_.isEmpty()) {
        // Rounded down to whole samples: 5 free bytes allow 4.
        const qsizetype room = sink_->bytesFree() / kBytesPerSample * kBytesPerSample;
        if (room <= 0) break;
        const qint64 taken = device_->write(pending_.constData(), std::min(room, pending_.size()));
        if (taken <= 0) break;
        pending_.remove(0, static_cast<qsizetype>(taken));
    }
    if (pending_.isEmpty()) {
        feedTimer_->stop();
    } else if (!feedTimer_->isActive()) {
        feedTimer_->start();
    }
}

void QtAudioOutput::checkDrained()
{
    if (!pending_.isEmpty()) return;
    if (sink_ && sink_->state() != QAudio::IdleState) return;
    if (onDrained) onDrained();
}

}  // namespace platform
