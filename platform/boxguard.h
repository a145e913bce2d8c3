#pragma once

#include <QObject>

namespace nivra {

// Keeps a window that has a box of its own open from closing: closed (and so deleted) under a
// box still waiting for its answer, it would take the box with it, and the code that asked
// would go on in a window that is gone. Whatever closes it (a command reached by a bookmark or
// a timer, the window manager) is refused until the box is answered.
class BoxGuard : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // Puts one guard on the application, however often it is asked for.
    static void installOnApplication();

    // True while a modal box whose parent lies in window is shown.
    static bool boxOpenOver(const QWidget *window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

} // namespace nivra
