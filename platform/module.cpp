/*
 * Opens shared libraries at run time and calls their entry for a table; the search takes the first
 * path that yields one.
 */
#include "module.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLibrary>

namespace nivra {

const void *openModuleTable(const QString &path, const char *entry)
{
    using Entry = const void *(*)();
    if (!QFile::exists(path))
        return nullptr;
    // A QLibrary going away leaves the library loaded.
    QLibrary library(path);
    // resolve() loads the library first, so a failed load and an absent entry both give null here.
    const auto resolved = reinterpret_cast<Entry>(library.resolve(entry));
    return resolved ? resolved() : nullptr;
}

const void *findModuleTable(const QString &fileName, const char *entry, const QStringList &firstDirs)
{
    const QDir exe(QCoreApplication::applicationDirPath());
    QStringList paths;
    for (const QString &dir : firstDirs)
        paths << QDir(dir).filePath(fileName);
    paths << exe.filePath(fileName) << exe.filePath(QStringLiteral("../lib/nivra-math/") + fileName);
    for (const QString &path : std::as_const(paths)) {
        // A file that exists but gives no table does not end the search; the next path is tried.
        if (const void *table = openModuleTable(path, entry))
            return table;
    }
    return nullptr;
}

} // namespace nivra
