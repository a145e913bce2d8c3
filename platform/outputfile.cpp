/*
 * Checks a target path before a document is written and picks a starting folder. The check only
 * looks at the file system and returns words for the user, empty meaning no objection.
 */
#include "outputfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>
#include <sys/stat.h>

namespace nivra {

namespace {

QString kindOf(mode_t mode)
{
    if (S_ISDIR(mode))
        return QStringLiteral("it is a folder");
    if (S_ISFIFO(mode))
        return QStringLiteral("it is a named pipe, not a file");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return QStringLiteral("it is a device, not a file");
    if (S_ISSOCK(mode))
        return QStringLiteral("it is a socket, not a file");
    return QStringLiteral("it is not a plain file");
}

} // namespace

QString unwritableTarget(const QString &path)
{
    if (path.isEmpty())
        return QStringLiteral("no file name was given");
    const QByteArray name = QFile::encodeName(path);
    struct stat st = {};
    // lstat looks at the link itself, so a link that leads nowhere is reported below and not taken
    // for a new name.
    if (::lstat(name.constData(), &st) != 0) {
        if (errno != ENOENT)
            return qt_error_string(errno);
        // A bare name such as "a.txt" resolves against the current folder, which is then the one
        // checked.
        const QString folder = QFileInfo(path).absolutePath();
        if (!QFileInfo(folder).isDir())
            return QStringLiteral("the folder \"%1\" does not exist")
                .arg(QDir::toNativeSeparators(folder));
        return {};
    }
    if (S_ISLNK(st.st_mode)) {
        // The file a link leads to is the one replaced.
        if (::stat(name.constData(), &st) != 0)
            return QStringLiteral("it is a link that leads nowhere");
    }
    return S_ISREG(st.st_mode) ? QString() : kindOf(st.st_mode);
}

QString defaultDocumentFolder()
{
    // The location may be named without existing, hence the isDir test before it is offered.
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QFileInfo(documents).isDir())
        return documents;
    return QDir::homePath();
}

} // namespace nivra
