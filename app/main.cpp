// Builds the services and shows the main window.
#include "characterdemo.h"
#include "characterservice.h"
#include "classreportcommand.h"
#include "clock.h"
#include "commandlineprint.h"
#include "database.h"
#include "firstpaint.h"
#include "fontwarmup.h"
#include "form1.h"
#include "form1widgets.h"
#include "learnerstart.h"
#include "look.h"
#include "maincommands.h"
#include "printerpage.h"
#include "progresscommand.h"
#include "qtdialogs.h"
#include "qtsound.h"
#include "random.h"
#include "startup.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

namespace {

using namespace nivra::ExitStatus;

// The rest of --help, after the usage lines.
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
    "  --count N              with --print: N problems drawn at random (a number larger than\n"
    "                         the library takes the whole library)\n"
    "  --seed N               with --print: draw and shuffle by the number N (0 to 4294967295);\n"
    "                         the same seed, library and count give the same problems in the\n"
    "                         same order in every document. Without it two runs differ.\n"
    "  --pdf OUT.pdf          with --print: the file to write (a new name or a plain file)\n"
    "  --progress-csv OUT.csv write the progress report (every fact asked, how often it was\n"
    "                         right, the typical time, its place in the practice schedule) as\n"
    "                         a CSV file, with no window\n"
    "  --days                 with --progress-csv: one row per day instead (date, asked,\n"
    "                         right, facts known)\n"
    "  --learner NAME         open NAME's own database, made on first use, with no name\n"
    "                         question; with --print and --progress-csv: read NAME's\n"
    "  --list-learners        print the learners of the data folder, one name a line\n"
    "  --class-report OUT     write one line per learner (problems answered, share right,\n"
    "                         facts known, facts to practise, last day practised) to OUT.csv,\n"
    "                         or to OUT.pdf with each learner's grids on a page of their own\n"
    "  --from DIR             with --class-report: the learners of DIR as well (a folder\n"
    "                         holding a math.mdb or a learners folder); as often as needed\n"
    "  --help                 show this help and exit\n"
    "  --version              show the version and exit\n"
    "\n"
    "A test sheet and its answer key for the same 20 problems:\n"
    "  nivra-math --print sheet --library Addition --count 20 --seed 7 --pdf sheet.pdf\n"
    "  nivra-math --print answers --library Addition --count 20 --seed 7 --pdf key.pdf\n"
    "\n"
    "With two or more learners the program starts by asking who is learning; each learner's\n"
    "math.mdb is in learners/<name>/ of the data folder, the first learner's where it was.\n"
    "\n"
    "--print, --progress-csv and --class-report only read math.mdb; they never change it.\n"
    "An installed copy keeps the learner's math.mdb in $XDG_DATA_HOME/nivra-math\n"
    "(~/.local/share/nivra-math), copied from the shipped one at the first start.\n"
    "Exit status: 0 done, 1 the database could not be opened, 2 a bad command line or a\n"
    "document that could not be written, 3 no graphical desktop to open the tutor on.\n";

int complain(int status, const QString &message)
{
    std::fprintf(stderr, "nivra-math: %s\n", qPrintable(message));
    return status;
}

constexpr char NoDisplayMessage[] = "Nivra Math needs a graphical desktop: no display was found";

// The tutor's windows need a desktop. With none the toolkit would abort with notes of its own:
// say why in one line and leave with a status of ours instead.
bool displayMissing()
{
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") ||
        !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") || !qEnvironmentVariableIsEmpty("DISPLAY"))
        return false;
    std::fprintf(stderr, "nivra-math: %s (DISPLAY is not set).\n", NoDisplayMessage);
    return true;
}

QtMessageHandler toolkitHandler = nullptr;

// A display named but not reachable (its server gone): the toolkit's notes on its platform
// are left out and its last word before it aborts becomes our line and status.
void leaveWhenNoDisplay(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type != QtFatalMsg) {
        if (!QByteArray(context.category).startsWith("qt.qpa") && toolkitHandler)
            toolkitHandler(type, context, message);
        return;
    }
    const QByteArray display = qgetenv("DISPLAY");
    std::fprintf(stderr, "nivra-math: %s (none could be opened at %s).\n", NoDisplayMessage,
                 display.isEmpty() ? "the platform chosen" : display.constData());
    std::fflush(stderr);
    std::_Exit(NoDisplay);
}

// The folder of the running executable, found before any application object exists.
QString executableDir(const char *argv0)
{
    const QString self = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    return QFileInfo(self.isEmpty() ? QString::fromLocal8Bit(argv0) : self).absolutePath();
}

// What goes wrong in a command without a window is said in one line of our own; the toolkit's
// notes would only blur it.
void quietToolkit()
{
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &message) {
        if (type == QtCriticalMsg || type == QtFatalMsg)
            std::fprintf(stderr, "nivra-math: %s\n", qPrintable(message));
    });
}

// --print: a document as a PDF file, with no window and no screen needed.
int printWithoutWindow(int argc, char **argv, const nivra::StartOptions &options)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    quietToolkit();
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("Nivra Math"));
    nivra::SystemClock clock;
    nivra::Random random;
    QString error;
    const QString database = nivra::readingLearnerDatabase(options, &error);
    if (database.isEmpty())
        return complain(NoDatabase, error);
    return nivra::runPrintCommand(options, database, nivra::currentPrinterPageSize(), random,
                                  clock);
}

// --progress-csv: the progress report as a CSV file, with no window.
int progressCsvWithoutWindow(int argc, char **argv, const nivra::StartOptions &options)
{
    QCoreApplication app(argc, argv);
    QString message;
    const QString database = nivra::readingLearnerDatabase(options, &message);
    if (database.isEmpty())
        return complain(NoDatabase, message);
    const int status = nivra::runProgressCsvCommand(database, options.progressCsv, options.progressDays,
                                                     &message);
    return status == Done ? Done : complain(status, message);
}

// --class-report: every learner's line, and in a PDF their grids, with no window.
int classReportWithoutWindow(int argc, char **argv, const nivra::StartOptions &options)
{
    // The grids' charts are drawn by widgets, on no screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    quietToolkit();
    QApplication app(argc, argv);
    QString message;
    const int status = nivra::runClassReportCommand(options.dataDir, options.fromDirs,
                                                    options.classReport, &message);
    return status == Done ? Done : complain(status, message);
}

} // namespace

int main(int argc, char **argv)
{
    // The whole command line is read first: what it asks for, or what is wrong with it, is
    // answered with no display and before any file is touched.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const nivra::StartOptions options =
        nivra::parseStartOptions(arguments, executableDir(argv[0]),
                                 qEnvironmentVariable("NIVRA_TRACE"), nivra::userDataHome());
    using Command = nivra::CommandLine::Command;
    switch (options.command) {
    case Command::Help:
        std::fputs(nivra::CommandLineUsage, stdout);
        std::fputs(Help, stdout);
        return Done;
    case Command::Version:
        std::fputs("nivra-math " NIVRA_VERSION "\n", stdout);
        return Done;
    default:
        break;
    }
    if (!options.error.isEmpty()) {
        std::fprintf(stderr, "nivra-math: %s\n%s", qPrintable(options.error),
                     nivra::CommandLineUsage);
        return BadCommand;
    }
    if (options.command == Command::Print)
        return printWithoutWindow(argc, argv, options);
    if (options.command == Command::ProgressCsv)
        return progressCsvWithoutWindow(argc, argv, options);
    if (options.command == Command::ListLearners)
        return nivra::listLearners(options);
    if (options.command == Command::ClassReport)
        return classReportWithoutWindow(argc, argv, options);

    // Characters are placed at screen positions, which Wayland does not let a program do.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") &&
        (qgetenv("XDG_SESSION_TYPE") == "wayland" ||
         !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")))
        qputenv("QT_QPA_PLATFORM", "xcb");

    if (displayMissing())
        return NoDisplay;
    toolkitHandler = qInstallMessageHandler(leaveWhenNoDisplay);
    nivra::FontConfigWarmUp fonts;
    QApplication app(argc, argv);
    fonts.wait();
    qInstallMessageHandler(toolkitHandler);
    QApplication::setApplicationName(QStringLiteral("Nivra Math"));
    QApplication::setApplicationVersion(QStringLiteral(NIVRA_VERSION));
    // Menus and menu bars of every window in the program's own look.
    nivra::look::installOnApplication();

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
        return NoDatabase;
    }
    nivra::LearnerRoster roster = nivra::learnerRoster(options);
    std::optional<nivra::Learner> learner;
    if (!options.learner.isEmpty()) {
        learner = roster.findOrCreate(options.learner, &copyError);
        if (!learner) {
            dialogs.messageBox(nullptr, copyError, QStringLiteral("Nivra Math"),
                               nivra::Dialogs::Buttons::Ok, nivra::Dialogs::Icon::Critical);
            return NoDatabase;
        }
    }
    // With one learner the tutor opens at once; with more, or after Change Learner, the
    // picker asks who is learning, and asks again when that learner's database cannot be had.
    for (bool picking = roster.count() > 1 && !learner;; picking = true) {
        if (picking) {
            // For the start-up benchmark: the picker's first paint as well.
            learner = nivra::runLearnerPicker(
                roster, dialogs, characterOptions.characterDir, [](QWidget *picker) {
                    if (qEnvironmentVariableIsSet("NIVRA_REPORT_READY"))
                        nivra::reportFirstPaint(picker);
                });
            if (!learner)
                return Done;
        }
        auto db =
            nivra::openProblemStore(learner ? learner->folder : options.dataDir, random, dialogs);
        if (!db && !picking)
            return NoDatabase;
        if (!db)
            continue;

        nivra::Form1 form({options.appDir, *db, random, clock, dialogs, sound, characters});
        // Without a window manager nothing maximises the window: give it the screen ourselves.
        if (QScreen *screen = QGuiApplication::primaryScreen())
            form.setGeometry(screen->availableGeometry());
        form.showMaximized();
        // The window is painted first and the character loaded and greeting right after: its
        // figure and voice are not in the first picture, and the learner sees the window sooner.
        nivra::afterFirstPaint(form.surface(), 1000, [&form] { form.load(); });
        // For the start-up benchmark: say on stdout when the window has first been painted.
        if (qEnvironmentVariableIsSet("NIVRA_REPORT_READY"))
            nivra::reportFirstPaint(form.surface());
        const int status = app.exec();
        if (status != nivra::Form1::kChangeLearner)
            return status;
    }
}
