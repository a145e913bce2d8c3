/*
 * Builds the style sheets and pictures that give menus, boxes and dialogs one look, from the
 * colours in palette.h. A screen's free room becomes a scale in boxScale; that scale goes into
 * boxStyle or dialogStyle, where scaled turns base sizes into whole pixels before they enter the
 * sheet's text, while borders keep fixed widths. Both sheets end with the same set of button
 * rules. menuStyle takes no scale and is set on the application itself. boxIcon stands apart: it
 * paints plate, shade and sign in proportion to the side asked for, so its caller scales px
 * beforehand.
 */
#include "look.h"

#include "palette.h"

#include <QApplication>
#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace nivra::look {

namespace {

// The screen the boxes were first laid out for, and how far they grow past it.
constexpr QSize kBaseRoom(1024, 600);
// Reached once the room is at least 2048×1200; a larger screen grows the boxes no further.
constexpr qreal kMostScale = 2.0;

QString hex(const QColor &colour)
{
    return colour.name();
}

// The buttons of every box: big, rounded, plum on white, the default one on sunshine.
QString buttonRules(qreal scale, int fontPx)
{
    using namespace palette;
    // Each single arg() fills the lowest number left, so the calls must keep the order %1 to %11;
    // the last one fills four at once, %8 to %11. A number used twice, such as %9, is filled in
    // both places together.
    return QStringLiteral("QPushButton { background: #FFFFFF; color: %1; border: 3px solid %1;"
                          " border-radius: %2px; font-size: %3px; font-weight: bold;"
                          " padding: %4px %5px; min-height: %6px; min-width: %7px; }"
                          "QPushButton:default { background: %8; }"
                          "QPushButton:hover { border-color: %9; }"
                          "QPushButton:pressed { background: %10; }"
                          "QPushButton:focus { border: 4px solid %9; }"
                          "QPushButton:disabled { color: %11; border-color: %11; }")
        .arg(hex(plum))
        .arg(scaled(14, scale))
        .arg(fontPx)
        .arg(scaled(6, scale))
        .arg(scaled(22, scale))
        .arg(scaled(28, scale))
        .arg(scaled(96, scale))
        .arg(hex(sunshine), hex(grape), hex(cloud), hex(softGrey));
}

// A bold sign (a letter) centred in the square of side `side`, as a path to fill and outline.
QPainterPath signPath(const QString &sign, qreal side, qreal heightShare)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setBold(true);
    // A pixel size must be above zero, so a tiny side still gives 1. A side of 64 with a share of
    // 0.62 gives 39.68, hence 40.
    font.setPixelSize(std::max(1, int(std::lround(side * heightShare))));
    QPainterPath path;
    path.addText(0, 0, font, sign);
    // The text sits on a baseline at the origin, so centring goes by the bounds of the drawn
    // shape; the font's line height would leave the sign off the middle.
    const QRectF box = path.boundingRect();
    path.translate(side / 2 - box.center().x(), side / 2 - box.center().y());
    return path;
}

} // namespace

// The tighter direction decides, so a wide but low screen does not enlarge a box past its height:
// 1366×768 gives ratios of 1.33 and 1.28, hence 1.28, and 2560×600 stays at 1.
qreal boxScale(QSize room)
{
    if (room.isEmpty())
        return 1.0;
    const qreal scale = std::min(qreal(room.width()) / kBaseRoom.width(),
                                 qreal(room.height()) / kBaseRoom.height());
    // Below the base room the ratio is raised to 1: 800×480 gives 0.78, hence 1.
    return std::clamp(scale, 1.0, kMostScale);
}

qreal boxScale(const QScreen *screen)
{
    // The available geometry leaves out panels: 1920×1080 with a panel 40 px high counts as
    // 1920×1040, so 1.73 and not 1.8.
    return screen ? boxScale(screen->availableGeometry().size()) : 1.0;
}

int scaled(int px, qreal scale)
{
    // A half goes away from zero: 14 at 1.75 is 24.5, hence 25.
    return int(std::lround(px * scale));
}

QString menuStyle()
{
    using namespace palette;
    // The sizes are fixed because one sheet serves every window, whichever screen it is on.
    return QStringLiteral(
               "QMenuBar { background: %1; color: %2; font-size: 18px; font-weight: bold;"
               " border-bottom: 2px solid %2; }"
               "QMenuBar::item { background: transparent; padding: 6px 14px;"
               " border-radius: 8px; }"
               "QMenuBar::item:selected { background: %3; }"
               "QMenuBar::item:pressed { background: %3; }"
               "QMenu { background: %1; color: %2; font-size: 18px; font-weight: bold;"
               " border: 3px solid %2; border-radius: 6px; padding: 6px; }"
               "QMenu::item { padding: 8px 28px 8px 22px; border-radius: 8px; }"
               "QMenu::item:selected { background: %3; color: %2; }"
               "QMenu::item:disabled { color: %4; }"
               "QMenu::separator { height: 2px; background: %4; margin: 6px 10px; }"
               "QToolTip { background: %1; color: %2; border: 2px solid %2;"
               " font-size: 16px; padding: 4px; }")
        .arg(hex(cream), hex(plum), hex(sunshine), hex(softGrey));
}

void installOnApplication()
{
    // Without an application object, or with one that is no QApplication, the cast gives null and
    // nothing is set. The call replaces the application's whole sheet, so rules set there earlier
    // are lost.
    if (auto *app = qobject_cast<QApplication *>(QCoreApplication::instance()))
        app->setStyleSheet(menuStyle());
}

QString boxStyle(qreal scale)
{
    using namespace palette;
    // At a scale of 1.8 this is 43 (24 × 1.8 = 43.2). The button rules come with their own numbers
    // already filled in, so joining them at the end cannot upset the arg() calls here.
    const int textPx = scaled(24, scale);
    return QStringLiteral(
               "QDialog { background: %1; border: 4px solid %2; }"
               "QLabel { color: %2; font-size: %3px; font-weight: bold; }"
               "QLineEdit { background: #FFFFFF; color: %2; font-size: %4px; font-weight: bold;"
               " border: 3px solid %2; border-radius: %5px; padding: %6px %7px;"
               " min-height: %8px; min-width: %9px; }"
               "QLineEdit:focus { border-color: %10; }")
               .arg(hex(cream), hex(plum))
               .arg(textPx)
               .arg(scaled(28, scale))
               .arg(scaled(12, scale))
               .arg(scaled(6, scale))
               .arg(scaled(10, scale))
               .arg(scaled(40, scale))
               .arg(scaled(380, scale))
               .arg(hex(sunshine)) +
           buttonRules(scale, scaled(22, scale));
}

QString dialogStyle(qreal scale)
{
    using namespace palette;
    // A parent reads these: large enough, yet a file list still shows a good many rows.
    const qreal gentle = std::min(scale, 1.4);
    // A box scale of 1.8 still counts as 1.4 here, which gives 22 px (22.4 rounded). The buttons
    // get this same size, not the larger one of the message boxes.
    const int textPx = scaled(16, gentle);
    // Filling goes by number, not by place: %8 stands before %6 in the text, yet the sidebar's
    // width is the last arg().
    return QStringLiteral(
               "QDialog { background: %1; color: %2; font-size: %3px; }"
               "QDialog QWidget { font-size: %3px; }"
               "QLabel, QCheckBox, QRadioButton { color: %2; background: transparent; }"
               "QGroupBox { color: %2; font-weight: bold; border: 2px solid %2;"
               " border-radius: 10px; margin-top: 1.2em; padding-top: 6px; }"
               "QGroupBox::title { subcontrol-origin: margin; left: 12px; padding: 0 4px; }"
               "QLineEdit, QComboBox, QSpinBox, QDoubleSpinBox { background: #FFFFFF;"
               " color: %2; border: 2px solid %2; border-radius: 8px; padding: 3px 6px;"
               " min-height: %4px; selection-background-color: %5; selection-color: %2; }"
               "QComboBox QAbstractItemView { background: #FFFFFF; color: %2;"
               " selection-background-color: %5; selection-color: %2; }"
               "QTreeView, QListView, QTableView { background: #FFFFFF; color: %2;"
               " border: 2px solid %2; border-radius: 8px;"
               " selection-background-color: %5; selection-color: %2; }"
               "QListView#sidebar { min-width: %8px; }"
               "QHeaderView { background: %6; }"
               "QHeaderView::section { background: %6; color: %2; font-weight: bold;"
               " border: none; border-right: 1px solid %1; padding: 4px 8px; }"
               "QToolButton { background: #FFFFFF; color: %2; border: 2px solid %2;"
               " border-radius: 8px; min-width: %4px; min-height: %4px; }"
               "QToolButton:hover { border-color: %7; }"
               "QToolButton:pressed, QToolButton:checked { background: %6; }"
               "QTabWidget::pane { border: 2px solid %2; border-radius: 8px; }"
               "QTabBar::tab { background: %6; color: %2; padding: 6px 14px;"
               " border: 2px solid %2; border-top-left-radius: 8px;"
               " border-top-right-radius: 8px; margin-right: 2px; }"
               "QTabBar::tab:selected { background: %1; font-weight: bold; }")
               .arg(hex(cream), hex(plum))
               .arg(textPx)
               .arg(scaled(28, gentle))
               .arg(hex(sunshine), hex(cloud), hex(grape))
               .arg(scaled(150, gentle)) +
           buttonRules(gentle, textPx);
}

QPixmap boxIcon(Dialogs::Icon icon, int px, qreal dpr)
{
    using namespace palette;
    if (icon == Dialogs::Icon::None || px <= 0)
        return {};
    dpr = std::max(dpr, 1.0);
    // The pixmap holds real pixels while the painter works in px units: 64 at a ratio of 1.5 makes
    // 96×96 pixels, still drawn as 64 wide.
    QPixmap pixmap(QSize(px, px) * dpr);
    pixmap.setDevicePixelRatio(dpr);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal side = px;
    // Up to a side of 48 the line stays 3 wide; a side of 64 gives 4.
    const qreal outline = std::max(3.0, side / 16);
    QPen pen(plum, outline, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);

    // The plate: a circle, or a triangle with rounded corners for a warning.
    QPainterPath plate;
    QColor face;
    QColor signColour = Qt::white;
    QString sign;
    qreal signShare = 0.62;
    // Half the pen's width falls outside the path, so the plate is set in by a whole outline to
    // keep its edge from being cut off.
    const QRectF room(outline, outline, side - 2 * outline, side - 2 * outline);
    switch (icon) {
    case Dialogs::Icon::Information:
        plate.addEllipse(room);
        face = sky;
        break;
    case Dialogs::Icon::Question:
        plate.addEllipse(room);
        face = grape;
        sign = QStringLiteral("?");
        break;
    case Dialogs::Icon::Critical: {
        // A stop sign: an octagon.
        const QPointF c = room.center();
        const qreal r = room.width() / 2;
        QPolygonF octagon;
        for (int i = 0; i < 8; ++i) {
            // Starting at 22.5° puts flat sides at the top, bottom, left and right instead of
            // corners.
            const qreal a = (22.5 + 45.0 * i) * std::numbers::pi / 180;
            octagon << c + QPointF(r * std::cos(a), r * std::sin(a));
        }
        plate.addPolygon(octagon);
        // Without closing, the last side would be missing from the outline and the first corner
        // would have no round join.
        plate.closeSubpath();
        face = coral;
        sign = QStringLiteral("!");
        break;
    }
    case Dialogs::Icon::Warning: {
        const QPointF top(side / 2, outline + side * 0.04);
        const QPointF left(outline, side - outline - side * 0.06);
        const QPointF right(side - outline, side - outline - side * 0.06);
        plate.moveTo(top);
        plate.lineTo(right);
        plate.lineTo(left);
        plate.closeSubpath();
        pen.setWidthF(outline * 1.6); // the thick round join gives it soft corners
        face = sunshine;
        signColour = plum;
        sign = QStringLiteral("!");
        signShare = 0.5;
        break;
    }
    // Not reached: None has returned above.
    case Dialogs::Icon::None:
        break;
    }
    painter.setPen(pen);
    painter.setBrush(face);
    painter.drawPath(plate);

    // One soft shade: the lower part of the plate a little darker.
    painter.save();
    // The clip keeps the wide ellipse, whose top lies at 0.62 of the side, within the plate.
    // restore() then drops the clip and brings the plate's pen back.
    painter.setClipPath(plate);
    painter.setPen(Qt::NoPen);
    painter.setBrush(face.darker(112));
    painter.drawEllipse(QRectF(-side * 0.2, side * 0.62, side * 1.4, side));
    painter.restore();
    // The shade has covered the inner half of the outline, so the line is drawn again, without a
    // brush that would paint over the shade.
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(plate);

    QPainterPath signShape;
    if (icon == Dialogs::Icon::Information) {
        // The letter i as a child draws it: a round dot over a sturdy bar.
        const qreal w = side * 0.15;
        signShape.addEllipse(QPointF(side / 2, side * 0.3), w * 0.62, w * 0.62);
        signShape.addRoundedRect(QRectF(side / 2 - w / 2, side * 0.42, w, side * 0.34), w / 2,
                                 w / 2);
    } else {
        signShape = signPath(sign, side, signShare);
    }
    // A triangle is widest near its base, so the sign moves down to where there is room for it.
    if (icon == Dialogs::Icon::Warning)
        signShape.translate(0, side * 0.1);
    // The plum sign on the warning goes without an outline; the white ones get a plum line a
    // little thinner than the plate's.
    painter.setPen(signColour == plum
                       ? Qt::NoPen
                       : QPen(plum, outline * 0.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(signColour);
    painter.drawPath(signShape);
    return pixmap;
}

} // namespace nivra::look
