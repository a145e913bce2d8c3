#pragma once

#include "figure.h"
#include "voiceengine.h"

namespace nivra {

// espeak-ng keeps global state and is not thread-safe: the process starts it once, and its
// voices speak on the voice thread only. Without it, voices still keep time silently.
class Espeak
{
public:
    Espeak();
    ~Espeak();
    Espeak(const Espeak &) = delete;
    Espeak &operator=(const Espeak &) = delete;

    bool available() const { return m_sampleRate > 0; }
    int sampleRate() const { return m_sampleRate > 0 ? m_sampleRate : 22050; }
    std::shared_ptr<VoiceEngine> voice(const FigureVoice &voice);

private:
    friend class EspeakVoice;
    int m_sampleRate = 0;
    QString m_voiceName; // the voice espeak-ng is set to
};

} // namespace nivra
