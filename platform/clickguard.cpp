/*
 * Follows mouse presses at window level, remembering where the last click began and which window
 * is having a stray click swallowed.
 */
#include "clickguard.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QWindow>

namespace nivra {

ClickGuard::ClickGuard(QObject *parent) : QObject(parent) {}

void ClickGuard::installOnApplication()
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || app->findChild<ClickGuard *>(QString(), Qt::FindDirectChildrenOnly))
        return;
    app->installEventFilter(new ClickGuard(app));
}

bool ClickGuard::eventFilter(QObject *watched, QEvent *event)
{
    // The window system's events reach a window before any of its widgets: judged there, a
    // click is kept or dropped whole.
    if (!watched->isWindowType())
        return false;
    auto *window = static_cast<QWindow *>(watched);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        const auto *press = static_cast<QMouseEvent *>(event);
        // A press in A, which then closes, and a quick second press in B: B differs from
        // m_pressedIn, so the click is dropped. If A was deleted, the pointer is null and differs
        // as well.
        if (press->flags().testFlag(Qt::MouseEventCreatedDoubleClick) && m_pressedIn != window) {
            m_swallowing = window;
            return true;
        }
        m_swallowing = nullptr;
        m_pressedIn = window;
        return false;
    }
    case QEvent::MouseButtonDblClick:
        return window == m_swallowing;
    case QEvent::MouseMove:
        // Moves with no button down still pass, so hovering keeps working.
        return window == m_swallowing && static_cast<QMouseEvent *>(event)->buttons();
    case QEvent::MouseButtonRelease:
        if (window != m_swallowing)
            return false;
        // With several buttons down, swallowing lasts until the last is released.
        if (!static_cast<QMouseEvent *>(event)->buttons())
            m_swallowing = nullptr;
        return true;
    default:
        return false;
    }
}

} // namespace nivra
