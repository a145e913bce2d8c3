/*
 * Moves one speech job's 16-bit samples to a device opened through the audio module, or counts
 * them off against the caller's clock when silent. Call start() or startSilent() first, then
 * pump() repeatedly. On both paths m_written is the read position in the job, and samples are
 * released up to it.
 */
#include "audioout.h"

#include "audiomodule.h"

namespace nivra {

namespace {

// Half a second queued on the device rides over a busy moment of the window thread.
constexpr int BufferMs = 500;

} // namespace

bool AudioOut::deviceAvailable()
{
    const AudioModule *module = audioModule();
    return module && module->deviceAvailable();
}

AudioOut::AudioOut(std::shared_ptr<SpeechJob> job, QObject *parent)
    : QObject(parent), m_job(std::move(job))
{
}

AudioOut::~AudioOut() = default;

bool AudioOut::start()
{
    if (const AudioModule *module = audioModule())
        m_output.reset(module->openOutput(m_job->sampleRate(), BufferMs));
    if (!m_output)
        return false;
    // Filled before the check, so a device that fails on its first write also makes start() return
    // false.
    pump();
    return !m_output->failed();
}

void AudioOut::startSilent()
{
    m_silent = true;
}

qsizetype AudioOut::pump(qint64 upToMs)
{
    qint16 chunk[4096];
    if (m_silent) {
        // At 22050 samples a second, 100 ms gives 2205 samples; the default of -1 counts as 0 and
        // takes nothing.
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
    if (!m_output || m_output->failed())
        return 0;
    const qint64 before = m_written;
    qsizetype room = qsizetype(m_output->bytesFree()) / qsizetype(sizeof(qint16));
    while (room > 0) {
        const qsizetype n =
            m_job->readSamples(m_written, chunk, std::min<qsizetype>(room, std::size(chunk)));
        if (n <= 0)
            break;
        const qint64 wrote =
            m_output->write(reinterpret_cast<const char *>(chunk), n * qsizetype(sizeof(qint16)));
        if (wrote <= 0)
            break;
        // After a short write the next read begins at the first sample the device did not take.
        m_written += wrote / qint64(sizeof(qint16));
        room -= wrote / qint64(sizeof(qint16));
    }
    m_job->release(m_written);
    return qsizetype(m_written - before);
}

qint64 AudioOut::positionMs() const
{
    if (!m_output || m_output->failed())
        return -1;
    return m_output->playedUs() / 1000;
}

} // namespace nivra
