#pragma once

#include "sound.h"

namespace nivra {

// Plays a PCM wave file through the default audio output and waits for its end. With no
// output device, or a file it cannot read, it returns at once.
class QtSound final : public Sound
{
public:
    void playSync(const QString &path) override;
};

} // namespace nivra
