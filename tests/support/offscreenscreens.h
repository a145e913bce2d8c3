#pragma once

#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QScreen>
#include <QSize>

namespace nivra::test {

// The screen sizes learners have.
inline const QList<QSize> kLearnerScreens{{1024, 600}, {1280, 800}, {1920, 1080}};

// Before the application starts: on the offscreen platform, one screen per size side by side,
// described in a file of the folder. Other platforms keep their own screens. False when the
// file cannot be written.
inline bool useOffscreenScreens(const QList<QSize> &sizes, const QString &folder)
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
    QFile config(folder + QStringLiteral("/screens.json"));
    if (!config.open(QIODevice::WriteOnly) ||
        config.write(QJsonDocument(QJsonObject{{QStringLiteral("screens"), screens}}).toJson()) < 0)
        return false;
    config.close();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + config.fileName().toLocal8Bit());
    return true;
}

// The screen of that size; null when there is none.
inline QScreen *screenOfSize(QSize size)
{
    for (QScreen *s : QGuiApplication::screens()) {
        if (s->geometry().size() == size)
            return s;
    }
    return nullptr;
}

} // namespace nivra::test
