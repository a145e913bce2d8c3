#pragma once

#include "voice.h"

#include <QBuffer>
#include <QObject>

class QAudioSink;

namespace nivra {

// Plays one utterance on the default audio output and reports how far it has got. Machines
// without a device, or a device that fails, report -1 and the caller keeps time itself.
class AudioOut : public QObject
{
    Q_OBJECT

public:
    static bool deviceAvailable();

    explicit AudioOut(std::shared_ptr<const Utterance> utterance, QObject *parent = nullptr);
    ~AudioOut() override;

    bool start();
    // Milliseconds of the utterance played so far, or -1 when not playing.
    qint64 positionMs() const;

private:
    std::shared_ptr<const Utterance> m_utterance;
    QBuffer m_buffer;
    QAudioSink *m_sink = nullptr;
    bool m_failed = false;
};

} // namespace nivra
