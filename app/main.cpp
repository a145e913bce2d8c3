// Builds the services and shows the main window.
#include "characterdemo.h"
#include "characterservice.h"
#include "clock.h"
#include "database.h"
#include "form1.h"
#include "form1widgets.h"
#include "maincommands.h"
#include "qtdialogs.h"
#include "qtsound.h"
#include "random.h"
#include "startup.h"

#include <QApplication>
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

int main(int argc, char **argv)
{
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
                     "[--character-demo NAME]\n",
                     qPrintable(options.error));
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
