#include "audiomodule.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>

namespace nivra {

const AudioModule *openAudioModule(const QString &path)
{
    using Entry = const AudioModule *(*)();
    if (!QFile::exists(path))
        return nullptr;
    // Loaded until the program ends (a QLibrary going away leaves it loaded): outputs made by
    // it may live that long.
    QLibrary library(path);
    const auto entry = reinterpret_cast<Entry>(library.resolve("nivra_audio_module"));
    return entry ? entry() : nullptr;
}

const AudioModule *audioModule()
{
    static const AudioModule *const module = [] {
        const QDir exe(QCoreApplication::applicationDirPath());
        for (const QString &path :
             {exe.filePath(QStringLiteral("nivra-audio.so")),
              exe.filePath(QStringLiteral("../lib/nivra-math/nivra-audio.so"))}) {
            if (const AudioModule *found = openAudioModule(path))
                return found;
        }
        return static_cast<const AudioModule *>(nullptr);
    }();
    return module;
}

} // namespace nivra
