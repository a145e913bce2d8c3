/*
 * Fetches the sound module's function table, from a named file or by a search made once, whose
 * result, even nullptr, is kept.
 */
#include "audiomodule.h"

#include "module.h"

namespace nivra {

const AudioModule *openAudioModule(const QString &path)
{
    return static_cast<const AudioModule *>(openModuleTable(path, "nivra_audio_module"));
}

const AudioModule *audioModule()
{
    static const AudioModule *const module = static_cast<const AudioModule *>(
        findModuleTable(QStringLiteral("nivra-audio.so"), "nivra_audio_module"));
    return module;
}

} // namespace nivra
