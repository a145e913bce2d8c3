#pragma once

#include <QApplication>
#include <QList>
#include <QSize>
#include <QTemporaryDir>
#include <QTest>

class QScreen;

namespace nivra::test {

// The screen sizes learners have, smallest first.
inline const QList<QSize> kScreenSizes{{1024, 600}, {1280, 800}, {1920, 1080}};

// Before the application starts on the offscreen platform: one screen of each size side by
// side, the smallest the primary, described in a file in dir. False when it cannot be written.
bool offerScreenSizes(const QTemporaryDir &dir);
// The screen of that size, or null.
QScreen *screenOfSize(QSize size);

} // namespace nivra::test

// A test's main on the three screens (the platform's own elsewhere).
#define NIVRA_TEST_MAIN_ON_SCREEN_SIZES(TestObject)                                                \
    int main(int argc, char **argv)                                                                \
    {                                                                                              \
        QTemporaryDir dir;                                                                         \
        if (!nivra::test::offerScreenSizes(dir))                                                   \
            return 1;                                                                              \
        QApplication app(argc, argv);                                                              \
        TestObject test;                                                                           \
        return QTest::qExec(&test, argc, argv);                                                    \
    }
