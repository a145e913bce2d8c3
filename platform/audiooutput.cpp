// The sound output module: everything that needs the multimedia libraries.
#include "audiomodule.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QBuffer>
#include <QEventLoop>
#include <QFile>
#include <QMediaDevices>
#include <QtEndian>
#include <QTimer>

#include <memory>

namespace nivra {

namespace {

// The PCM samples and format of a RIFF wave file; false for anything else.
bool readWave(const QString &path, QAudioFormat *format, QByteArray *samples)
{
    QFile file(path);
    // The whole file is read into memory, so the size is limited first, to 8 MiB.
    if (!file.open(QIODevice::ReadOnly) || file.size() > 8 * 1024 * 1024)
        return false;
    const QByteArray data = file.readAll();
    if (data.size() < 12 || !data.startsWith("RIFF") || data.mid(8, 4) != "WAVE")
        return false;
    const auto u16 = [&](qsizetype at) {
        return qFromLittleEndian<quint16>(data.constData() + at);
    };
    const auto u32 = [&](qsizetype at) {
        return qFromLittleEndian<quint32>(data.constData() + at);
    };
    bool haveFormat = false;
    // Walks the chunks after the 12-byte RIFF header. Each has a four-letter id and a 32-bit size,
    // so at least 8 bytes must be left.
    for (qsizetype at = 12; at + 8 <= data.size();) {
        const QByteArray id = data.mid(at, 4);
        const qsizetype size = u32(at + 4);
        const qsizetype body = at + 8;
        // u16 and u32 check no bounds themselves; this test keeps the chunk's body inside the
        // data. Written as a subtraction, it cannot overflow.
        if (size > data.size() - body)
            return false;
        // The last field read below, the bits per sample, ends at byte 16 of the body.
        if (id == "fmt " && size >= 16) {
            const int channels = u16(body + 2);
            const int bits = u16(body + 14);
            // Format tag 1 is plain PCM; compressed formats are refused.
            if (u16(body) != 1 || channels < 1 || channels > 2 || (bits != 8 && bits != 16))
                return false;
            format->setSampleRate(int(u32(body + 4)));
            format->setChannelCount(channels);
            format->setSampleFormat(bits == 8 ? QAudioFormat::UInt8 : QAudioFormat::Int16);
            haveFormat = true;
        } else if (id == "data" && haveFormat) {
            *samples = data.mid(body, size);
            // Samples count only once their format is known, so a data chunk ahead of fmt is
            // skipped. A sample rate of 0 makes the format invalid.
            return format->isValid();
        }
        // Chunks start at even offsets: a body of 5 bytes at 20 is followed by a pad byte, and the
        // next chunk is at 26.
        at = body + size + (size & 1);
    }
    return false;
}

// An output in push mode: the caller writes into the device that the sink's start() returned. The
// first real error is final, and from then on no bytes are free or taken.
class SinkOutput final : public PcmOutput
{
public:
    SinkOutput(const QAudioDevice &device, const QAudioFormat &format, int bufferMs)
        : m_sink(device, format)
    {
        // Milliseconds become microseconds, then bytes: 100 ms of 16-bit mono at 22050 Hz is 4410
        // bytes. The size must be set before start() to take effect.
        m_sink.setBufferSize(format.bytesForDuration(qint64(bufferMs) * 1000));
        // Connected before start(), so an error raised while starting is noted too.
        QObject::connect(&m_sink, &QAudioSink::stateChanged, &m_sink, [this](QAudio::State) {
            if (m_sink.error() != QAudio::NoError && m_sink.error() != QAudio::UnderrunError)
                m_failed = true;
        });
        m_io = m_sink.start();
        if (!m_io || m_sink.error() != QAudio::NoError)
            m_failed = true;
    }
    // Stopping in the destructor's body lets a last state change find the members still alive.
    ~SinkOutput() override { m_sink.stop(); }

    qint64 bytesFree() const override { return m_failed ? 0 : m_sink.bytesFree(); }
    qint64 write(const char *data, qint64 bytes) override
    {
        return m_failed || !m_io ? 0 : m_io->write(data, bytes);
    }
    qint64 playedUs() const override { return m_sink.processedUSecs(); }
    bool failed() const override { return m_failed; }

private:
    QAudioSink m_sink;
    // Belongs to m_sink; null when the sink could not start.
    QIODevice *m_io = nullptr;
    bool m_failed = false;
};

bool deviceAvailable()
{
    return !QMediaDevices::defaultAudioOutput().isNull();
}

PcmOutput *openOutput(int sampleRate, int bufferMs)
{
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull())
        return nullptr;
    QAudioFormat format;
    format.setSampleRate(sampleRate);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Int16);
    if (!device.isFormatSupported(format))
        return nullptr;
    auto output = std::make_unique<SinkOutput>(device, format, bufferMs);
    // A failed output is destroyed here by its unique_ptr; a working one is released to the
    // caller.
    return output->failed() ? nullptr : output.release();
}

void playWaveSync(const QString &path)
{
    QAudioFormat format;
    QByteArray samples;
    if (!readWave(path, &format, &samples))
        return;
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull() || !device.isFormatSupported(format))
        return;

    // The buffer reads samples in place. Both are declared before the sink, and so outlive it.
    QBuffer buffer(&samples);
    buffer.open(QIODevice::ReadOnly);
    QAudioSink sink(device, format);
    QEventLoop loop;
    QObject::connect(&sink, &QAudioSink::stateChanged, &loop, [&](QAudio::State state) {
        if (state == QAudio::IdleState || state == QAudio::StoppedState)
            loop.quit();
    });
    // Never wait longer than the sound itself and a little more.
    QTimer::singleShot(int(format.durationForBytes(qint32(samples.size())) / 1000) + 500, &loop,
                       &QEventLoop::quit);
    sink.start(&buffer);
    if (sink.error() != QAudio::NoError)
        return;
    // The sink pulls from the buffer while this loop runs. User input waits until the loop ends,
    // so no click can act in the middle of the sound. A two-second sound is given 2500 ms at most.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    sink.stop();
}

// The initializers go by position and must keep the order of AudioModule's fields.
const AudioModule Module = {deviceAvailable, openOutput, playWaveSync};

} // namespace

} // namespace nivra

// The header's extern "C" keeps this name unmangled, as the lookup by string needs.
const nivra::AudioModule *nivra_audio_module()
{
    return &nivra::Module;
}
