/*
 * Filters the application's events and refuses the close of a window while a modal dialog among
 * its descendants is visible; other events pass.
 */
#include "boxguard.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QWidget>

namespace nivra {

void BoxGuard::installOnApplication()
{
    QCoreApplication *app = QCoreApplication::instance();
    // The guard is a child of the application, which both owns it and lets this search find it.
    if (!app || app->findChild<BoxGuard *>(QString(), Qt::FindDirectChildrenOnly))
        return;
    app->installEventFilter(new BoxGuard(app));
}

bool BoxGuard::boxOpenOver(const QWidget *window)
{
    const QList<QDialog *> boxes = window->findChildren<QDialog *>();
    return std::any_of(boxes.cbegin(), boxes.cend(), [window](const QDialog *box) {
        return box != window && box->isVisible() && box->isModal();
    });
}

bool BoxGuard::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::Close || !watched->isWidgetType())
        return false;
    const auto *widget = static_cast<QWidget *>(watched);
    if (!widget->isWindow() || !boxOpenOver(widget))
        return false;
    // A close event starts out accepted; filtering it without ignoring it would still close the
    // window.
    event->ignore();
    return true;
}

} // namespace nivra
