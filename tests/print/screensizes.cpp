/*
 * Describes virtual screens for tests on Qt's offscreen platform and finds one again by its size.
 * offerScreenSizes writes the list as JSON and points QT_QPA_PLATFORM at it, so it has to run
 * before the application object reads that variable; screenOfSize searches the screens of the
 * running application, so it comes after.
 */
#include "screensizes.h"

#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScreen>
#include <QTemporaryDir>

namespace nivra::test {

bool offerScreenSizes(const QTemporaryDir &dir)
{
    if (qEnvironmentVariable("QT_QPA_PLATFORM") != u"offscreen")
        return true;
    QJsonArray screens;
    int x = 0;
    for (const QSize &s : kScreenSizes) {
        screens.append(
            QJsonObject{{QStringLiteral("name"), QStringLiteral("screen%1").arg(screens.size())},
                        {QStringLiteral("x"), x},
                        {QStringLiteral("y"), 0},
                        {QStringLiteral("width"), s.width()},
                        {QStringLiteral("height"), s.height()},
                        {QStringLiteral("logicalDpi"), 96},
                        {QStringLiteral("logicalBaseDpi"), 96},
                        {QStringLiteral("dpr"), 1}});
        // Each screen starts where the last one ended: x is 0, then 1024, then 1024 + 1280 = 2304.
        x += s.width();
    }
    QFile config(dir.filePath(QStringLiteral("screens.json")));
    if (!config.open(QIODevice::WriteOnly) ||
        config.write(QJsonDocument(QJsonObject{{QStringLiteral("screens"), screens}}).toJson()) < 0)
        return false;
    config.close();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + config.fileName().toLocal8Bit());
    return true;
}

QScreen *screenOfSize(QSize size)
{
    for (QScreen *s : QGuiApplication::screens()) {
        if (s->geometry().size() == size)
            return s;
    }
    return nullptr;
}

} // namespace nivra::test
