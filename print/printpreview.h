#pragma once

#include <QString>

namespace nivra {

class PrintSurface;

// The windows that open the preview; its hidden txtShow names one ("Main", "Test", "Speaks",
// "Progress").
enum class PreviewOpener
{
    Main,
    Test,
    Speaks,
    Progress
};

// Any other name, the window's design value included, means the main window.
inline PreviewOpener previewOpenerNamed(const QString &txtShow)
{
    if (txtShow == u"Test")
        return PreviewOpener::Test;
    if (txtShow == u"Speaks")
        return PreviewOpener::Speaks;
    if (txtShow == u"Progress")
        return PreviewOpener::Progress;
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

// What an opener needs of the preview window: its surface to compose on, its hidden txtShow,
// its title label, and showing it (or bringing it forward).
class PreviewWindow
{
public:
    virtual ~PreviewWindow() = default;
    virtual PrintSurface &surface() = 0;
    virtual void setTxtShow(const QString &opener) = 0;
    virtual void setTitle(const QString &caption) = 0;
    virtual void showPreview() = 0;
};

} // namespace nivra
