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
#include <QGuiApplication>
#include <QDir>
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
    const nivra::PrintCommand command =
        nivra::parsePrintCommand(app.arguments(), QCoreApplication::applicationDirPath());
    nivra::SystemClock clock;
    nivra::Random random;
    return nivra::runPrintCommand(command, nivra::currentPrinterPageSize(), random, clock);
}

// --progress-csv: the progress report as a CSV file, with no window.
int progressCsvWithoutWindow(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QString message;
    const int status = nivra::runProgressCsvCommand(
        app.arguments(), QCoreApplication::applicationDirPath(), &message);
    if (status != 0)
        std::fprintf(stderr, "nivra-math: %s\n", qPrintable(message));
    return status;
}

} // namespace

int main(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        if (qstrcmp(argv[i], "--print") == 0)
            return printWithoutWindow(argc, argv);
        if (qstrcmp(argv[i], "--progress-csv") == 0)
            return progressCsvWithoutWindow(argc, argv);
    }

    // Characters are placed at screen positions, which Wayland does not let a program do.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") &&
        (qgetenv("XDG_SESSION_TYPE") == "wayland" || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")))
        qputenv("QT_QPA_PLATFORM", "xcb");

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Nivra Math"));
    QApplication::setApplicationVersion(QStringLiteral("1.0"));

    const nivra::StartOptions options = nivra::parseStartOptions(
        app.arguments(), QCoreApplication::applicationDirPath(),
        QString::fromLocal8Bit(qgetenv("NIVRA_TRACE")));
    if (!options.error.isEmpty()) {
        std::fprintf(stderr,
                     "nivra-math: %s\nusage: nivra-math [--app-dir DIR] [--trace FILE] "
                     "[--character-demo NAME]\n       %s\n",
                     qPrintable(options.error), nivra::PrintUsage);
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

    auto db = nivra::openProblemStore(options.appDir, random, dialogs);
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
