#pragma once

#include <QString>

namespace nivra {

// The windows that open the preview; its hidden txtShow names one ("Main", "Test", "Speaks").
enum class PreviewOpener
{
    Main,
    Test,
    Speaks
};

// Any name but "Test" and "Speaks", the window's design value included, means the main window.
inline PreviewOpener previewOpenerNamed(const QString &txtShow)
{
    if (txtShow == u"Test")
        return PreviewOpener::Test;
    if (txtShow == u"Speaks")
        return PreviewOpener::Speaks;
    return PreviewOpener::Main;
}

// What the preview window asks of the program when the learner leaves it: show the window
// that opened it again. The main window implements it.
class PreviewHost
{
public:
    virtual ~PreviewHost() = default;
    virtual void showOpener(PreviewOpener opener) = 0;
};

} // namespace nivra
