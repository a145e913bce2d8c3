#pragma once

#include "voice.h"

#include <QObject>

class QAudioSink;
class QIODevice;

namespace nivra {

// Plays one speech on the default audio output as its pieces are made, and reports how far it
// has got. Machines without a device, or a device that fails, report -1 and the caller keeps
// time itself.
class AudioOut : public QObject
{
    Q_OBJECT

public:
    static bool deviceAvailable();

    explicit AudioOut(std::shared_ptr<SpeechJob> job, QObject *parent = nullptr);
    ~AudioOut() override;

    bool start();
    // Hands the device what has been made since, as far as it has room; lets go of the rest.
    void pump();
    // Milliseconds of the speech played so far, or -1 when not playing.
    qint64 positionMs() const;

private:
    std::shared_ptr<SpeechJob> m_job;
    QAudioSink *m_sink = nullptr;
    QIODevice *m_io = nullptr;
    qint64 m_written = 0; // samples handed to the device
    bool m_failed = false;
};

} // namespace nivra
