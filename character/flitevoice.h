#pragma once

#include "figure.h"
#include "voiceengine.h"

#include <QHash>

#include <mutex>

namespace nivra {

// Flite and its voices, loaded from their shared libraries when a character first asks for
// one, so a machine without them still runs: such a character speaks with espeak-ng instead.
// Flite keeps some global state: loading a voice and synthesis take turns under one lock;
// finding a voice already loaded never waits for a synthesis.
class Flite
{
public:
    Flite();
    ~Flite();
    Flite(const Flite &) = delete;
    Flite &operator=(const Flite &) = delete;

    // The Flite voice voice.flite speaks with, at the character's pitch and pace; null, with
    // *why saying what is missing, when it cannot be had.
    std::shared_ptr<VoiceEngine> voice(const FigureVoice &voice, QString *why);

    struct Api;
    struct Loaded;

private:
    bool open(QString *why);

    std::mutex m_synthesis;
    std::mutex m_table; // guards what follows
    std::unique_ptr<Api> m_api;
    QString m_openError;
    bool m_tried = false;
    QHash<QString, std::shared_ptr<Loaded>> m_voices; // by library name
    QHash<QString, QString> m_missing;                // voices that could not be had, and why
};

} // namespace nivra
