// The yardstick of the start-up benchmark: a window with one label, started, shown and
// reported first painted the way nivra-math is, so the two can be compared in one run.
#include "firstpaint.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QLabel label(QStringLiteral("Nivra Math"));
    if (QScreen *screen = QGuiApplication::primaryScreen())
        label.setGeometry(screen->availableGeometry());
    label.showMaximized();
    if (qEnvironmentVariableIsSet("NIVRA_REPORT_READY"))
        nivra::reportFirstPaint(&label);
    return app.exec();
}
