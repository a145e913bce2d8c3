#pragma once

#include "dialogs.h"

#include <QDir>
#include <QList>
#include <QSize>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>

namespace nivra::test {

// The built application folder (pictures, characters, sounds, help, ...).
QString shippedAppDir();
// The problem database as it ships, before any learner used it.
QString shippedDatabase();

// A temporary application folder holding a copy of the shipped database.
class TempAppDir
{
public:
    TempAppDir();
    bool isValid() const { return m_valid; }
    QString path() const { return m_dir.path(); }
    QString dbPath() const { return m_dir.filePath(QStringLiteral("math.mdb")); }
    QString filePath(const QString &name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
    bool m_valid = false;
};

// Answers the program's questions from a script and records what was asked.
class ScriptedDialogs final : public Dialogs
{
public:
    struct Asked
    {
        QString kind; // "input", "message", "open", "save", "printer"
        QString text; // the prompt or text; for "printer" the file offered, if any
        QString title;
        Icon icon = Icon::None;        // message boxes
        int maxLength = 0;             // input boxes
        Buttons buttons = Buttons::Ok; // message boxes
    };

    // Answers are taken in order; an exhausted script answers Cancel / No / Ok.
    QStringList inputs;
    QList<Answer> answers;
    QStringList fileNames;
    QList<bool> printerChoices;
    QList<Asked> asked;
    // What the person does, or what happens on its own, while a box stands open, before it is
    // answered: boxOpen() is true meanwhile.
    std::function<void()> whileOpen;

    // The scripted answer comes back whole, longer than maxLength or not, so that a test sees
    // what the program itself does with a long answer; asked records the limit.
    QString inputBox(QWidget *parent, const QString &prompt, const QString &title,
                     const QString &initial, int maxLength) override;
    Answer messageBox(QWidget *parent, const QString &text, const QString &title, Buttons buttons,
                      Icon icon) override;
    QString openFileName(QWidget *parent, const QString &filter) override;
    QString saveFileName(QWidget *parent, const QString &filter, bool confirmOverwrite) override;
    bool choosePrinter(QWidget *parent, QPrinter &printer) override;
};

QByteArray fileBytes(const QString &path);

// For as long as this lives, HOME and XDG_CONFIG_HOME are fresh empty folders, as for a new
// user of the computer.
class TempHome
{
public:
    TempHome();
    ~TempHome();
    TempHome(const TempHome &) = delete;
    TempHome &operator=(const TempHome &) = delete;
    QString path() const { return m_home.path(); }
    QString configPath() const { return m_config.path(); }

private:
    QTemporaryDir m_home, m_config;
    QByteArray m_oldHome, m_oldConfig;
};

// Root reads, writes and removes wherever it likes: for as long as this lives, the calling
// thread loses the right to override file permissions and ownership, so a file or folder closed
// to the learner is closed to it too.
class WithoutOverride
{
public:
    WithoutOverride();
    ~WithoutOverride();
    WithoutOverride(const WithoutOverride &) = delete;
    WithoutOverride &operator=(const WithoutOverride &) = delete;
    // Whether permissions now bind this thread.
    bool binding() const;

private:
    bool m_lowered = false;
    unsigned m_saved[2] = {}; // the effective capabilities before
};

// Before the application is made: the offscreen platform shows these screens side by side,
// left to right, their layout written to configPath. False when it cannot be written.
bool useOffscreenScreens(const QList<QSize> &sizes, const QString &configPath);

// The first column of the first row a query gives, read straight from the file through a
// connection of its own ("<no row>" when there is none).
QString storedValue(const QString &dbPath, const QString &sql);

} // namespace nivra::test
