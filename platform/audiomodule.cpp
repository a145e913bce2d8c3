#include "audiomodule.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>

namespace nivra {

const AudioModule *audioModule()
{
    static const AudioModule *const module = [] {
        using Entry = const AudioModule *(*)();
        const QDir exe(QCoreApplication::applicationDirPath());
        for (const QString &path :
             {exe.filePath(QStringLiteral("nivra-audio.so")),
              exe.filePath(QStringLiteral("../lib/nivra-math/nivra-audio.so"))}) {
            if (!QFile::exists(path))
                continue;
            // Never unloaded: outputs made by it may live until the program ends.
            auto *library = new QLibrary(path);
            if (const auto entry = reinterpret_cast<Entry>(library->resolve("nivra_audio_module")))
                return entry();
            delete library;
        }
        return static_cast<const AudioModule *>(nullptr);
    }();
    return module;
}

} // namespace nivra
