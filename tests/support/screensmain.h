#pragma once

#include "testsupport.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

namespace nivra::test {

// The screen sizes learners have, smallest first.
inline const QList<QSize> kScreenSizes{{1024, 600}, {1280, 800}, {1920, 1080}};

// The screen of that size, or null.
inline QScreen *screenOfSize(QSize size)
{
    const QList<QScreen *> screens = QGuiApplication::screens();
    for (QScreen *screen : screens) {
        if (screen->geometry().size() == size)
            return screen;
    }
    return nullptr;
}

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

// A test's main on the three screens learners have (the platform's own elsewhere).
#define NIVRA_TEST_MAIN_ON_SCREEN_SIZES(TestObject)                                                \
    int main(int argc, char **argv)                                                                \
    {                                                                                              \
        return nivra::test::execOnScreens<TestObject>(argc, argv, nivra::test::kScreenSizes);      \
    }
