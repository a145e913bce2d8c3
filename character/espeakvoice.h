#pragma once

#include "figure.h"
#include "voiceengine.h"

#include <memory>
#include <mutex>

namespace nivra {

// espeak-ng keeps global state and is not thread-safe: the process starts it once, when a
// voice first needs it, and its voices speak on the voice thread only. Without it, voices
// still keep time silently.
class Espeak
{
public:
    Espeak();
    ~Espeak();
    Espeak(const Espeak &) = delete;
    Espeak &operator=(const Espeak &) = delete;

    // The first of these opens the library (on whichever thread asks first).
    bool available() const { return api() != nullptr; }
    int sampleRate() const { return available() ? m_sampleRate : 22050; }
    std::shared_ptr<VoiceEngine> voice(const FigureVoice &voice);

private:
    friend class EspeakVoice;
    struct Api;
    const Api *api() const;
    mutable std::once_flag m_started;
    mutable std::unique_ptr<Api> m_api;
    mutable int m_sampleRate = 0;
    QString m_voiceName; // the voice espeak-ng is set to
};

} // namespace nivra
