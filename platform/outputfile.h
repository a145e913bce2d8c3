#pragma once

#include <QString>

namespace nivra {

// Why a written document cannot go to path, as "it is a folder"; "" when it can: a regular
// file (or a link to one), which is replaced whole once the new document is complete, or a
// new name in a folder that exists, which is made. A named pipe, a device, a folder, a link
// that leads nowhere are never written to nor replaced.
QString unwritableTarget(const QString &path);

} // namespace nivra
