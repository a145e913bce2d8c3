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

ProblemStore openProblemStore(const QString &appDir, Random &random, Dialogs &dialogs)
{
    const QString path = QDir(appDir).filePath(QStringLiteral("math.mdb"));
    auto refuse = [&](const QString &text, Dialogs::Icon icon) {
        dialogs.messageBox(nullptr, text, QStringLiteral("Nivra Math"), Dialogs::Buttons::Ok, icon);
        return ProblemStore();
    };
    ProblemStore store;
    // The lock comes first: a second copy does not touch the database at all.
    store.lock = std::make_unique<StoreLock>(path);
    const StoreLock::State lock = store.lock->take();
    if (lock == StoreLock::State::HeldByAnother)
        return refuse(QStringLiteral("Nivra Math is already open for this learner. Please use "
                                     "the window that is open, or end it before starting Nivra "
                                     "Math again."),
                      Dialogs::Icon::Information);
    QString error;
    // Rather no test at all than answers that vanish.
    store.db = Database::open(path, random, &error, Database::Writing::Required);
    if (!store.db)
        return refuse(error, Dialogs::Icon::Critical);
    if (lock != StoreLock::State::Taken)
        return refuse(QStringLiteral("Nivra Math cannot make its lock file %1, which keeps a "
                                     "second copy of the tutor off this learner's problems.")
                          .arg(store.lock->path()),
                      Dialogs::Icon::Critical);
    return store;
}

} // namespace nivra
