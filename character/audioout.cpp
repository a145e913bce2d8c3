#include "audioout.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QMediaDevices>

namespace nivra {

namespace {

// Half a second queued on the device rides over a busy moment of the window thread.
constexpr int BufferMs = 500;

} // namespace

bool AudioOut::deviceAvailable()
{
    return !QMediaDevices::defaultAudioOutput().isNull();
}

AudioOut::AudioOut(std::shared_ptr<SpeechJob> job, QObject *parent)
    : QObject(parent), m_job(std::move(job))
{
}

AudioOut::~AudioOut()
{
    if (m_sink)
        m_sink->stop();
}

bool AudioOut::start()
{
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull())
        return false;
    QAudioFormat format;
    format.setSampleRate(m_job->sampleRate());
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Int16);
    if (!device.isFormatSupported(format))
        return false;
    m_sink = new QAudioSink(device, format, this);
    m_sink->setBufferSize(format.bytesForDuration(BufferMs * 1000));
    connect(m_sink, &QAudioSink::stateChanged, this, [this](QAudio::State) {
        if (m_sink->error() != QAudio::NoError && m_sink->error() != QAudio::UnderrunError)
            m_failed = true;
    });
    m_io = m_sink->start();
    if (!m_io || m_sink->error() != QAudio::NoError)
        m_failed = true;
    if (!m_failed)
        pump();
    return !m_failed;
}

void AudioOut::startSilent()
{
    m_silent = true;
}

qsizetype AudioOut::pump(qint64 upToMs)
{
    qint16 chunk[4096];
    if (m_silent) {
        const qint64 upTo = std::max<qint64>(upToMs, 0) * m_job->sampleRate() / 1000;
        const qint64 before = m_written;
        while (m_written < upTo) {
            const qsizetype n = m_job->readSamples(
                m_written, chunk, qsizetype(std::min<qint64>(upTo - m_written, std::size(chunk))));
            if (n <= 0)
                break;
            m_written += n;
        }
        m_job->release(m_written);
        return qsizetype(m_written - before);
    }
    if (!m_io || m_failed)
        return 0;
    const qint64 before = m_written;
    qsizetype room = m_sink->bytesFree() / qsizetype(sizeof(qint16));
    while (room > 0) {
        const qsizetype n =
            m_job->readSamples(m_written, chunk, std::min<qsizetype>(room, std::size(chunk)));
        if (n <= 0)
            break;
        const qint64 wrote =
            m_io->write(reinterpret_cast<const char *>(chunk), n * qsizetype(sizeof(qint16)));
        if (wrote <= 0)
            break;
        m_written += wrote / qint64(sizeof(qint16));
        room -= wrote / qint64(sizeof(qint16));
    }
    m_job->release(m_written);
    return qsizetype(m_written - before);
}

qint64 AudioOut::positionMs() const
{
    if (!m_sink || m_failed)
        return -1;
    return m_sink->processedUSecs() / 1000;
}

} // namespace nivra
