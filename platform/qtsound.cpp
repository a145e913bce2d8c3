#include "qtsound.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QBuffer>
#include <QEventLoop>
#include <QFile>
#include <QMediaDevices>
#include <QTimer>
#include <QtEndian>

namespace nivra {

namespace {

// The PCM samples and format of a RIFF wave file; false for anything else.
bool readWave(const QString &path, QAudioFormat *format, QByteArray *samples)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > 8 * 1024 * 1024)
        return false;
    const QByteArray data = file.readAll();
    if (data.size() < 12 || !data.startsWith("RIFF") || data.mid(8, 4) != "WAVE")
        return false;
    const auto u16 = [&](qsizetype at) { return qFromLittleEndian<quint16>(data.constData() + at); };
    const auto u32 = [&](qsizetype at) { return qFromLittleEndian<quint32>(data.constData() + at); };
    bool haveFormat = false;
    for (qsizetype at = 12; at + 8 <= data.size();) {
        const QByteArray id = data.mid(at, 4);
        const qsizetype size = u32(at + 4);
        const qsizetype body = at + 8;
        if (size > data.size() - body)
            return false;
        if (id == "fmt " && size >= 16) {
            const int channels = u16(body + 2);
            const int bits = u16(body + 14);
            if (u16(body) != 1 || channels < 1 || channels > 2 || (bits != 8 && bits != 16))
                return false;
            format->setSampleRate(int(u32(body + 4)));
            format->setChannelCount(channels);
            format->setSampleFormat(bits == 8 ? QAudioFormat::UInt8 : QAudioFormat::Int16);
            haveFormat = true;
        } else if (id == "data" && haveFormat) {
            *samples = data.mid(body, size);
            return format->isValid();
        }
        at = body + size + (size & 1);
    }
    return false;
}

} // namespace

void QtSound::playSync(const QString &path)
{
    QAudioFormat format;
    QByteArray samples;
    if (!readWave(path, &format, &samples))
        return;
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull() || !device.isFormatSupported(format))
        return;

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
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    sink.stop();
}

} // namespace nivra
