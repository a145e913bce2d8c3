#pragma once

#include "dialogs.h"

#include <QPixmap>
#include <QSize>
#include <QString>

class QScreen;

// The program's own look for what Qt would otherwise draw in the desktop's grey: menus, the
// message and input boxes, the file and print dialogs.
namespace nivra::look {

// How much bigger than on a 1024×600 screen the boxes draw on a screen with this much room:
// 1 up to that size, then growing with the screen as the main window's layout does.
qreal boxScale(QSize room);
// The scale for a box shown on this screen (1 without one).
qreal boxScale(const QScreen *screen);

// A pixel size at the given scale, rounded.
int scaled(int px, qreal scale);

// The menu bars and menus of every window: cream menus, plum words, the item under the
// pointer on sunshine, type of 18 px. Installed on the application once, at start.
QString menuStyle();
void installOnApplication();

// The message and input boxes: a cream panel with a plum outline, big bold plum words,
// big rounded buttons, the default one on sunshine.
QString boxStyle(qreal scale);
// Qt's widget file and print dialogs, in the same colours, type a parent reads easily.
QString dialogStyle(qreal scale);

// The picture a message box shows for its kind, drawn here in the island's style (a round
// or triangular plate with a plum outline and a bold sign); a null pixmap for Icon::None.
// px is the size in device-independent pixels, dpr the screen's pixel ratio.
QPixmap boxIcon(Dialogs::Icon icon, int px, qreal dpr = 1.0);

} // namespace nivra::look
