#include "windowrole.h"

#include <QAccessibleWidget>
#include <QCoreApplication>
#include <QWidget>

namespace nivra {

namespace {

// The first class of the object's line that Qt itself defines.
const char *firstQtClass(const QObject *object)
{
    const QMetaObject *mo = object->metaObject();
    while (mo->superClass() && qstrncmp(mo->className(), "nivra::", 7) == 0)
        mo = mo->superClass();
    return mo->className();
}

QAccessibleInterface *windowInterface(const QString &, QObject *object)
{
    // Only windows built straight on QWidget: Qt's own classes (the main windows, boxes,
    // menus, views) keep the interfaces Qt gives them.
    auto *widget = qobject_cast<QWidget *>(object);
    if (!widget || qstrcmp(firstQtClass(widget), "QWidget"))
        return nullptr;
    switch (widget->windowType()) {
    case Qt::Window:
    case Qt::Tool: // the full-screen windows keep above the main window this way
        return new QAccessibleWidget(widget, QAccessible::Window);
    case Qt::Dialog:
        return new QAccessibleWidget(widget, QAccessible::Dialog);
    default:
        return nullptr;
    }
}

} // namespace

void installWindowRole()
{
    static const bool installed = [] {
        QAccessible::installFactory(windowInterface);
        return true;
    }();
    Q_UNUSED(installed);
}

// Every program that links the windows' surface gets the role with its application object.
Q_COREAPP_STARTUP_FUNCTION(installWindowRole)

} // namespace nivra
