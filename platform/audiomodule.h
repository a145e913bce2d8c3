#pragma once

#include <QString>
#include <QtGlobal>

namespace nivra {

// Samples on their way to the default audio output: 16-bit, one channel.
class PcmOutput
{
public:
    virtual ~PcmOutput() = default;
    // Bytes the device takes now.
    virtual qint64 bytesFree() const = 0;
    // Hands bytes to the device; returns how many it took.
    virtual qint64 write(const char *data, qint64 bytes) = 0;
    // Microseconds played so far.
    virtual qint64 playedUs() const = 0;
    // Whether the device has stopped with an error (running dry is none).
    virtual bool failed() const = 0;
};

// The sound output. It lives in a module of its own, with the multimedia libraries it needs,
// opened at the first sound: a start that plays nothing loads none of them.
struct AudioModule
{
    bool (*deviceAvailable)();
    // A started output, or nullptr with no device or one that refuses the format. The caller
    // owns it.
    PcmOutput *(*openOutput)(int sampleRate, int bufferMs);
    // Plays a PCM wave file and waits for its end; with no device, or a file it cannot read,
    // it returns at once.
    void (*playWaveSync)(const QString &path);
};

// The module, opened once: beside the executable (the build's application folder) or in
// ../lib/nivra-math (an installed copy). nullptr where it cannot be opened: the program then
// plays no sound, as on a machine without an audio device.
const AudioModule *audioModule();
// The module in the file at path, or nullptr where it is missing or no such module.
const AudioModule *openAudioModule(const QString &path);

} // namespace nivra

// What the module exports.
extern "C" Q_DECL_EXPORT const nivra::AudioModule *nivra_audio_module();
