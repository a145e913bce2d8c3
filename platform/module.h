#pragma once

#include <QString>
#include <QStringList>

namespace nivra {

// A module of the program: a shared library opened while it runs, for what only some starts
// need, with the libraries only it links; its one entry returns its table of functions. Once
// opened it stays loaded until the program ends: what it made may live that long.

// The table the entry of the module in the file at path returns, or nullptr where the file is
// missing or no such module.
const void *openModuleTable(const QString &path, const char *entry);

// The table of the module fileName, looked for in firstDirs, then beside the executable (the
// build's application folder), then in ../lib/nivra-math (an installed copy); nullptr where it
// is in none of them.
const void *findModuleTable(const QString &fileName, const char *entry,
                            const QStringList &firstDirs = {});

} // namespace nivra
