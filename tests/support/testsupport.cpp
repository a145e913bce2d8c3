/*
 * Support code that lets tests run the program on a throwaway copy of its data, with scripted
 * answers in place of a person. The folder functions resolve where the shipped files are, and the
 * temporary folder copies the database from there. Some helpers change state outside themselves,
 * namely environment variables or the thread's capabilities; the two guard types put it back in
 * their destructors, so their lifetime must enclose the code under test. The remaining helpers
 * read results back from files without going through the program.
 */
#include "testsupport.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPrinter>

#include <sqlite3.h>

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace nivra::test {

// The build's own folders unless the environment names others.
QString shippedAppDir()
{
    // A variable set to an empty value counts the same as an unset one.
    const QString dir = QString::fromLocal8Bit(qgetenv("NIVRA_APP_DIR"));
    return !dir.isEmpty() ? dir : QStringLiteral(NIVRA_DEFAULT_APP_DIR);
}

QString shippedDatabase()
{
    const QString shipped = QString::fromLocal8Bit(qgetenv("NIVRA_SHIPPED_DB"));
    return !shipped.isEmpty() ? shipped : QStringLiteral(NIVRA_DEFAULT_SHIPPED_DB);
}

// The steps are chained so that each runs only if the one before succeeded. QFile::copy carries
// over the source's permissions, so a read-only shipped file would give a copy the program could
// not write to; setting them explicitly prevents that.
TempAppDir::TempAppDir()
{
    const QString source = shippedDatabase();
    m_valid = m_dir.isValid() && QFile::copy(source, dbPath()) &&
              QFile::setPermissions(dbPath(), QFile::ReadOwner | QFile::WriteOwner);
}

namespace {

// Reading, writing and searching anything; removing and changing what belongs to others.
const unsigned kOverride =
    (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH) | (1u << CAP_FOWNER);

// Version 3 of the interface describes 64 capabilities as two 32-bit words, hence the array of
// two. The 0 in the header means the calling thread.
bool capabilities(__user_cap_data_struct (&data)[2])
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    return syscall(SYS_capget, &header, data) == 0;
}

bool setCapabilities(__user_cap_data_struct (&data)[2])
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    return syscall(SYS_capset, &header, data) == 0;
}

} // namespace

TempHome::TempHome() : m_oldHome(qgetenv("HOME")), m_oldConfig(qgetenv("XDG_CONFIG_HOME"))
{
    qputenv("HOME", QFile::encodeName(m_home.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_config.path()));
}

TempHome::~TempHome()
{
    qputenv("HOME", m_oldHome);
    qputenv("XDG_CONFIG_HOME", m_oldConfig);
}

WithoutOverride::WithoutOverride()
{
    __user_cap_data_struct data[2] = {};
    if (geteuid() != 0 || !capabilities(data))
        return;
    // Only the effective set is lowered. The permitted set stays as it was, which is what allows
    // the destructor to raise the rights again.
    m_saved[0] = data[0].effective;
    m_saved[1] = data[1].effective;
    // The three capabilities have numbers 1, 2 and 3, so the mask is 2 + 4 + 8 = 14 and lies
    // wholly in the first word.
    data[0].effective &= ~kOverride;
    m_lowered = setCapabilities(data);
}

// Does nothing unless the constructor lowered something. Capabilities belong to a thread, so the
// object must be destroyed on the thread that made it.
WithoutOverride::~WithoutOverride()
{
    __user_cap_data_struct data[2] = {};
    if (!m_lowered || !capabilities(data))
        return;
    data[0].effective = m_saved[0];
    data[1].effective = m_saved[1];
    setCapabilities(data);
}

bool WithoutOverride::binding() const
{
    return geteuid() != 0 || m_lowered;
}

QString ScriptedDialogs::inputBox(QWidget *, const QString &prompt, const QString &title,
                                  const QString &, int maxLength)
{
    // The question is recorded before whileOpen runs, so the hook can look at it in asked; the
    // answer is taken afterwards, so the hook can still add one.
    const OpenBox open(*this);
    asked.append({QStringLiteral("input"), prompt, title, Icon::None, maxLength});
    if (whileOpen)
        whileOpen();
    return inputs.isEmpty() ? QString() : inputs.takeFirst();
}

Dialogs::Answer ScriptedDialogs::messageBox(QWidget *, const QString &text, const QString &title,
                                            Buttons buttons, Icon icon)
{
    const OpenBox open(*this);
    asked.append({QStringLiteral("message"), text, title, icon, 0, buttons});
    if (whileOpen)
        whileOpen();
    // A box with only an Ok button takes nothing from answers, so a script lists replies just for
    // boxes that offer a choice.
    if (buttons == Buttons::Ok)
        return Answer::Ok;
    return answers.isEmpty() ? Answer::No : answers.takeFirst();
}

// Open, save and print boxes draw on the same fileNames list, so a test lists names in the order
// the boxes appear.
QString ScriptedDialogs::openFileName(QWidget *, const QString &filter)
{
    const OpenBox open(*this);
    asked.append({QStringLiteral("open"), filter, {}});
    return fileNames.isEmpty() ? QString() : fileNames.takeFirst();
}

QString ScriptedDialogs::saveFileName(QWidget *, const QString &filter, bool)
{
    const OpenBox open(*this);
    asked.append({QStringLiteral("save"), filter, {}});
    return fileNames.isEmpty() ? QString() : fileNames.takeFirst();
}

bool ScriptedDialogs::choosePrinter(QWidget *, QPrinter &printer)
{
    const OpenBox open(*this);
    // The file offered, where the pages would go to one.
    asked.append({QStringLiteral("printer"), printer.outputFileName(), {}});
    // A refusal returns before fileNames is touched, leaving the next name for a later box.
    if (printerChoices.isEmpty() || !printerChoices.takeFirst())
        return false;
    // Scripted printing always goes to the file the test named in fileNames, as PDF.
    if (!fileNames.isEmpty()) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(fileNames.takeFirst());
    }
    return true;
}

bool useOffscreenScreens(const QList<QSize> &sizes, const QString &configPath)
{
    QJsonArray screens;
    int x = 0;
    for (const QSize &s : sizes) {
        screens.append(
            QJsonObject{{QStringLiteral("name"), QStringLiteral("screen%1").arg(screens.size())},
                        {QStringLiteral("x"), x},
                        {QStringLiteral("y"), 0},
                        {QStringLiteral("width"), s.width()},
                        {QStringLiteral("height"), s.height()},
                        {QStringLiteral("logicalDpi"), 96},
                        {QStringLiteral("logicalBaseDpi"), 96},
                        {QStringLiteral("dpr"), 1}});
        // Each screen starts where the last one ended: widths 1024, 1280 and 1920 give x = 0, 1024
        // and 2304.
        x += s.width();
    }
    QFile config(configPath);
    if (!config.open(QIODevice::WriteOnly) ||
        config.write(QJsonDocument(QJsonObject{{QStringLiteral("screens"), screens}}).toJson()) < 0)
        return false;
    config.close();
    // Set last, so a failed write leaves the environment as it was. Qt reads the variable when the
    // application object is constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + configPath.toLocal8Bit());
    return true;
}

// A file that cannot be opened gives the same empty array as an empty file.
QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString storedValue(const QString &dbPath, const QString &sql)
{
    sqlite3 *db = nullptr;
    sqlite3_open_v2(QFile::encodeName(dbPath).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt *stmt = nullptr;
    QString value = QStringLiteral("<no row>");
    // A query that fails to prepare also leaves "<no row>", while a NULL in the column gives a
    // null string. The text is copied here because SQLite frees its own buffer on finalize.
    if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &stmt, nullptr) == SQLITE_OK &&
        sqlite3_step(stmt) == SQLITE_ROW)
        value = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)));
    // The statement goes first: sqlite3_close refuses to close a connection that still has one.
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return value;
}

} // namespace nivra::test
