// Builds the services and shows the main window.
#include "characterdemo.h"
#include "characterservice.h"
#include "clock.h"
#include "commandlineprint.h"
#include "database.h"
#include "form1.h"
#include "form1widgets.h"
#include "maincommands.h"
#include "printerpage.h"
#include "progresscommand.h"
#include "qtdialogs.h"
#include "qtsound.h"
#include "random.h"
#include "startup.h"

#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

#include <cstdio>

namespace nivra {

class FirstPaintReporter : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            watched->removeEventFilter(this);
            QTimer::singleShot(0, this, [] {
                std::fputs("nivra-math: ready\n", stdout);
                std::fflush(stdout);
            });
        }
        return false;
    }
};

void reportFirstPaint(QWidget *widget)
{
    widget->installEventFilter(new FirstPaintReporter(widget));
}

} // namespace nivra

namespace {

// The whole command line, for --help; the usage line alone goes with a command-line error.
constexpr char Usage[] =
    "usage: nivra-math [--app-dir DIR] [--trace FILE] [--character-demo NAME]\n"
    "       nivra-math --print DOCUMENT [--library NAME] [--count N] "
    "--pdf OUT.pdf [--app-dir DIR]\n"
    "       nivra-math --progress-csv OUT.csv [--app-dir DIR]\n"
    "       nivra-math --help | --version\n";
constexpr char Help[] =
    "\n"
    "Nivra Math, an arithmetic tutor for children. With no options it opens the main window.\n"
    "\n"
    "  --app-dir DIR          use DIR as the application folder: math.mdb, characters/,\n"
    "                         pics/, pop.wav and MATH.HLP are all read from there\n"
    "  --trace FILE           append a line for every request to the character and every\n"
    "                         event from it to FILE (default: $NIVRA_TRACE)\n"
    "  --character-demo NAME  the character NAME (genie, merlin, peedy or robby) plays every\n"
    "                         animation in turn, with no main window\n"
    "  --print DOCUMENT       write DOCUMENT as a PDF file, with no window and no display:\n"
    "                         sheet, answers, list, results, flash1 or flash2\n"
    "  --library NAME         with --print: only the problems of the library NAME\n"
    "  --count N              with --print: N problems drawn at random\n"
    "  --pdf OUT.pdf          with --print: the file to write\n"
    "  --progress-csv OUT.csv write the progress report (every fact asked, how often it was\n"
    "                         right, the typical time) as a CSV file, with no window\n"
    "  --help                 show this help and exit\n"
    "  --version              show the version and exit\n"
    "\n"
    "An installed copy keeps the learner's math.mdb in $XDG_DATA_HOME/nivra-math\n"
    "(~/.local/share/nivra-math), copied from the shipped one at the first start.\n"
    "Exit status: 0 done, 1 the database could not be opened, 2 a bad command line or a\n"
    "document that could not be written.\n";

// --print: a document as a PDF file, with no window and no screen needed.
int printWithoutWindow(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // What goes wrong is said in one line of our own; the toolkit's notes would only blur it.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &message) {
        if (type == QtCriticalMsg || type == QtFatalMsg)
            std::fprintf(stderr, "nivra-math: %s\n", qPrintable(message));
    });
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("Nivra Math"));
    const nivra::AppFolders folders =
        nivra::appFolders(QCoreApplication::applicationDirPath(), {}, nivra::userDataHome());
    const nivra::PrintCommand command = nivra::parsePrintCommand(app.arguments(), folders.dataDir);
    // The learner's own database is printed from, made at the first start like the tutor's.
    QString error;
    if (command.error.isEmpty() && command.appDir == folders.dataDir &&
        !nivra::prepareUserDatabase(folders, &error)) {
        std::fprintf(stderr, "nivra-math: %s\n", qPrintable(error));
        return 2;
    }
    nivra::SystemClock clock;
    nivra::Random random;
    return nivra::runPrintCommand(command, nivra::currentPrinterPageSize(), random, clock);
}

// --progress-csv: the progress report as a CSV file, with no window.
int progressCsvWithoutWindow(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // The learner's own database, as the tutor keeps it; --app-dir names another.
    const nivra::AppFolders folders =
        nivra::appFolders(QCoreApplication::applicationDirPath(), {}, nivra::userDataHome());
    QString message;
    if (!nivra::prepareUserDatabase(folders, &message)) {
        std::fprintf(stderr, "nivra-math: %s\n", qPrintable(message));
        return 1;
    }
    const int status = nivra::runProgressCsvCommand(app.arguments(), folders.dataDir, &message);
    if (status != 0)
        std::fprintf(stderr, "nivra-math: %s\n", qPrintable(message));
    return status;
}

} // namespace

int main(int argc, char **argv)
{
    // --help and --version need neither a display nor the application folder.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    switch (nivra::infoRequest(arguments)) {
    case nivra::InfoRequest::Help:
        std::fputs(Usage, stdout);
        std::fputs(Help, stdout);
        return 0;
    case nivra::InfoRequest::Version:
        std::fputs("nivra-math " NIVRA_VERSION "\n", stdout);
        return 0;
    case nivra::InfoRequest::None:
        break;
    }
    if (nivra::isPrintCommand(arguments))
        return printWithoutWindow(argc, argv);
    if (arguments.contains(QStringLiteral("--progress-csv")))
        return progressCsvWithoutWindow(argc, argv);

    // Characters are placed at screen positions, which Wayland does not let a program do.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") &&
        (qgetenv("XDG_SESSION_TYPE") == "wayland" ||
         !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")))
        qputenv("QT_QPA_PLATFORM", "xcb");

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Nivra Math"));
    QApplication::setApplicationVersion(QStringLiteral(NIVRA_VERSION));

    const nivra::StartOptions options = nivra::parseStartOptions(
        app.arguments(), QCoreApplication::applicationDirPath(),
        QString::fromLocal8Bit(qgetenv("NIVRA_TRACE")), nivra::userDataHome());
    if (!options.error.isEmpty()) {
        std::fprintf(stderr, "nivra-math: %s\n%s", qPrintable(options.error), Usage);
        return 2;
    }

    nivra::SystemClock clock;
    nivra::Random random;
    random.seedFromClock(clock);
    nivra::QtDialogs dialogs;
    nivra::QtSound sound;
    nivra::CharacterService::Options characterOptions;
    characterOptions.characterDir = QDir(options.appDir).filePath(QStringLiteral("characters"));
    characterOptions.traceFile = options.traceFile;
    // The character first appears at its home beside the test controls.
    characterOptions.startPosition = nivra::MainCommands::kHome;
    nivra::CharacterService characters(clock, characterOptions);

    if (!options.characterDemo.isEmpty())
        return nivra::runCharacterDemo(characters, options.characterDemo);

    QString copyError;
    if (!nivra::prepareUserDatabase(options, &copyError)) {
        dialogs.messageBox(nullptr, copyError, QStringLiteral("Nivra Math"),
                           nivra::Dialogs::Buttons::Ok, nivra::Dialogs::Icon::Critical);
        return 1;
    }
    auto db = nivra::openProblemStore(options.dataDir, random, dialogs);
    if (!db)
        return 1;

    nivra::Form1 form({options.appDir, *db, random, clock, dialogs, sound, characters});
    // Without a window manager nothing maximises the window: give it the screen ourselves.
    if (QScreen *screen = QGuiApplication::primaryScreen())
        form.setGeometry(screen->availableGeometry());
    form.showMaximized();
    form.load();
    // For the start-up benchmark: say on stdout when the window has first been painted.
    if (qEnvironmentVariableIsSet("NIVRA_REPORT_READY"))
        nivra::reportFirstPaint(form.surface());
    return app.exec();
}
