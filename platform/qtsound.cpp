/*
 * Plays through the audio module; without one, it returns silently.
 */
#include "qtsound.h"

#include "audiomodule.h"

namespace nivra {

void QtSound::playSync(const QString &path)
{
    if (const AudioModule *module = audioModule())
        module->playWaveSync(path);
}

} // namespace nivra
