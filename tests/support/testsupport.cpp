#include "testsupport.h"

#include <QFile>
#include <QPrinter>

namespace nivra::test {

QString shippedAppDir()
{
    return QString::fromLocal8Bit(qgetenv("NIVRA_APP_DIR"));
}

TempAppDir::TempAppDir()
{
    const QString source = QDir(shippedAppDir()).filePath(QStringLiteral("math.mdb"));
    m_valid = m_dir.isValid() && QFile::copy(source, dbPath()) &&
              QFile::setPermissions(dbPath(), QFile::ReadOwner | QFile::WriteOwner);
}

QString ScriptedDialogs::inputBox(QWidget *, const QString &prompt, const QString &title,
                                  const QString &)
{
    asked.append({QStringLiteral("input"), prompt, title});
    return inputs.isEmpty() ? QString() : inputs.takeFirst();
}

Dialogs::Answer ScriptedDialogs::messageBox(QWidget *, const QString &text, const QString &title,
                                            Buttons buttons, Icon)
{
    asked.append({QStringLiteral("message"), text, title});
    if (buttons == Buttons::Ok)
        return Answer::Ok;
    return answers.isEmpty() ? Answer::No : answers.takeFirst();
}

QString ScriptedDialogs::openFileName(QWidget *, const QString &filter)
{
    asked.append({QStringLiteral("open"), filter, {}});
    return fileNames.isEmpty() ? QString() : fileNames.takeFirst();
}

QString ScriptedDialogs::saveFileName(QWidget *, const QString &filter, bool)
{
    asked.append({QStringLiteral("save"), filter, {}});
    return fileNames.isEmpty() ? QString() : fileNames.takeFirst();
}

bool ScriptedDialogs::choosePrinter(QWidget *, QPrinter &printer)
{
    asked.append({QStringLiteral("printer"), {}, {}});
    if (printerChoices.isEmpty() || !printerChoices.takeFirst())
        return false;
    // Scripted printing always goes to the file the test named in fileNames, as PDF.
    if (!fileNames.isEmpty()) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(fileNames.takeFirst());
    }
    return true;
}

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace nivra::test
