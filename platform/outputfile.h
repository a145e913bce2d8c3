#pragma once

#include <QString>

namespace nivra {

// Why a written document cannot go to path, as "it is a folder"; "" when it can: a regular
// file (or a link to one), which is replaced whole once the new document is complete, or a
// new name in a folder that exists, which is made. A named pipe, a device, a folder, a link
// that leads nowhere are never written to nor replaced.
QString unwritableTarget(const QString &path);

// The folder a document is offered in before the learner chooses one: the desktop's documents
// folder (XDG_DOCUMENTS_DIR of user-dirs.dirs, else ~/Documents) where it is a folder, else
// the home folder. Never a folder that is not there.
QString defaultDocumentFolder();

} // namespace nivra
