#pragma once

#include "voice.h"

#include <QObject>

#include <memory>

namespace nivra {

class PcmOutput;

// Plays one speech on the default audio output as its pieces are made, and reports how far it
// has got. Machines without a device, or a device that fails, report -1 and the caller keeps
// time itself. On the silent path it takes the samples as they would be played, and plays
// nothing.
class AudioOut : public QObject
{
    Q_OBJECT

public:
    static bool deviceAvailable();

    explicit AudioOut(std::shared_ptr<SpeechJob> job, QObject *parent = nullptr);
    ~AudioOut() override;

    bool start();
    // Takes the samples without a device: pump(upToMs) then hands over what would have been
    // played by upToMs.
    void startSilent();
    bool isSilent() const { return m_silent; }
    // Hands the device what has been made since, as far as it has room (silent: up to upToMs);
    // lets go of the rest. Returns how many samples it handed over.
    qsizetype pump(qint64 upToMs = -1);
    // Milliseconds of the speech played so far, or -1 when not playing.
    qint64 positionMs() const;
    // Samples handed over so far.
    qint64 written() const { return m_written; }

private:
    std::shared_ptr<SpeechJob> m_job;
    std::unique_ptr<PcmOutput> m_output;
    qint64 m_written = 0; // samples handed to the device
    bool m_silent = false;
};

} // namespace nivra
