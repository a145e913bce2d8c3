#include "audioout.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QMediaDevices>

namespace nivra {

bool AudioOut::deviceAvailable() { return !QMediaDevices::defaultAudioOutput().isNull(); }

AudioOut::AudioOut(std::shared_ptr<const Utterance> utterance, QObject *parent)
    : QObject(parent), m_utterance(std::move(utterance))
{
}

AudioOut::~AudioOut()
{
    if (m_sink)
        m_sink->stop();
}

bool AudioOut::start()
{
    if (m_utterance->samples.empty())
        return false;
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull())
        return false;
    QAudioFormat format;
    format.setSampleRate(m_utterance->sampleRate);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Int16);
    if (!device.isFormatSupported(format))
        return false;
    m_buffer.setData(QByteArray::fromRawData(reinterpret_cast<const char *>(m_utterance->samples.data()),
                                             qsizetype(m_utterance->samples.size() * sizeof(qint16))));
    m_buffer.open(QIODevice::ReadOnly);
    m_sink = new QAudioSink(device, format, this);
    connect(m_sink, &QAudioSink::stateChanged, this, [this](QAudio::State) {
        if (m_sink->error() != QAudio::NoError && m_sink->error() != QAudio::UnderrunError)
            m_failed = true;
    });
    m_sink->start(&m_buffer);
    if (m_sink->error() != QAudio::NoError)
        m_failed = true;
    return !m_failed;
}

qint64 AudioOut::positionMs() const
{
    if (!m_sink || m_failed)
        return -1;
    return m_sink->processedUSecs() / 1000;
}

} // namespace nivra
