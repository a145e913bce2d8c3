#pragma once

// Screens of given sizes side by side for a test on the offscreen platform: call before the
// application is made.
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QSize>
#include <QTemporaryDir>

namespace nivra::test {

// False when the configuration could not be written; on another platform nothing changes.
inline bool useOffscreenScreens(const QList<QSize> &sizes, const QTemporaryDir &dir)
{
    if (qEnvironmentVariable("QT_QPA_PLATFORM") != QLatin1String("offscreen"))
        return true;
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

} // namespace nivra::test
