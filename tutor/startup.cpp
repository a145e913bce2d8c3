#include "startup.h"

#include "database.h"
#include "dialogs.h"

#include <QDir>

namespace nivra {

StartOptions parseStartOptions(const QStringList &arguments, const QString &executableDir,
                               const QString &traceFromEnvironment)
{
    StartOptions options;
    options.appDir = executableDir;
    options.traceFile = traceFromEnvironment;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &arg = arguments.at(i);
        auto value = [&](QString *into) {
            if (i + 1 >= arguments.size()) {
                options.error = QStringLiteral("%1 needs a value.").arg(arg);
                return;
            }
            *into = arguments.at(++i);
        };
        if (arg == QLatin1String("--app-dir"))
            value(&options.appDir);
        else if (arg == QLatin1String("--trace"))
            value(&options.traceFile);
        else if (arg == QLatin1String("--character-demo"))
            value(&options.characterDemo);
        else
            options.error = QStringLiteral("Unknown option %1.").arg(arg);
        if (!options.error.isEmpty())
            break;
    }
    options.appDir = QDir(options.appDir).absolutePath();
    return options;
}

std::unique_ptr<Database> openProblemStore(const QString &appDir, Random &random,
                                           Dialogs &dialogs)
{
    QString error;
    auto db = Database::open(QDir(appDir).filePath(QStringLiteral("math.mdb")), random, &error);
    if (!db)
        dialogs.messageBox(nullptr, error, QStringLiteral("Nivra Math"), Dialogs::Buttons::Ok,
                           Dialogs::Icon::Critical);
    return db;
}

} // namespace nivra
