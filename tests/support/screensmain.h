#pragma once

#include "testsupport.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>

namespace nivra::test {

// Runs a test class on the offscreen platform with these screens side by side, left to right
// (on any other platform, on the screens there are).
template <typename Test> int execOnScreens(int argc, char **argv, const QList<QSize> &sizes)
{
    QTemporaryDir dir;
    if (qEnvironmentVariable("QT_QPA_PLATFORM") == QLatin1String("offscreen") &&
        !useOffscreenScreens(sizes, dir.filePath(QStringLiteral("screens.json"))))
        return 1;
    QApplication app(argc, argv);
    Test test;
    return QTest::qExec(&test, argc, argv);
}

} // namespace nivra::test
