#pragma once

#include <QObject>
#include <QPointer>

class QWindow;

namespace nivra {

// Keeps one double-click from acting on two windows. When the first click of a double-click
// closes or covers the window it was meant for (a command that composes a test and leaves),
// the second lands on the window beneath, the main window's "I Give Up" perhaps, and would
// act there. Installed on the application, the guard swallows the press, the double-click
// and the release of such a second click; a double-click within one window passes untouched.
class ClickGuard : public QObject
{
    Q_OBJECT

public:
    explicit ClickGuard(QObject *parent = nullptr);

    // Puts one guard on the application, however often it is asked for.
    static void installOnApplication();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The window of the last press that began a click.
    QPointer<QWindow> m_pressedIn;
    // The window whose stray second click is being swallowed until its buttons are up.
    QPointer<QWindow> m_swallowing;
};

} // namespace nivra
