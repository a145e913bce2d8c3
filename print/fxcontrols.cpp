#include "fxcontrols.h"

#include "palette.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace nivra {

namespace {

using palette::plum;

QFont captionFont()
{
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setBold(true);
    f.setPixelSize(20);
    return f;
}

} // namespace

FXButton::FXButton(const QString &caption, QColor face, QWidget *parent)
    : QAbstractButton(parent), m_face(face)
{
    setText(caption);
    setMouseTracking(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    // Bold and round; its window sets the size it shows at.
    setFont(captionFont());
}

void FXButton::setBOuterStyle(int style)
{
    if (m_outerStyle == style)
        return;
    m_outerStyle = style;
    update();
}

QSize FXButton::sizeHint() const
{
    return QSize(140, 56);
}

void FXButton::mousePressEvent(QMouseEvent *event)
{
    setBOuterStyle(Inset);
    QAbstractButton::mousePressEvent(event);
}

void FXButton::mouseReleaseEvent(QMouseEvent *event)
{
    setBOuterStyle(Raised);
    QAbstractButton::mouseReleaseEvent(event);
}

void FXButton::mouseMoveEvent(QMouseEvent *event)
{
    if (m_outerStyle == Flat)
        setBOuterStyle(Raised);
    QAbstractButton::mouseMoveEvent(event);
    // A move over a button is the button's, never its frame's.
    event->accept();
}

void FXButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Raised lifts the face above a shadow, inset sinks it; flat sits on the frame.
    const int lift = m_outerStyle == Raised ? -2 : m_outerStyle == Inset ? 2 : 0;
    const QRectF face = QRectF(rect()).adjusted(3, 3 + 2, -3, -3 - 2).translated(0, lift);
    if (m_outerStyle == Raised) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, 60));
        p.drawRoundedRect(face.adjusted(-3, -3, 3, 3), 16, 16);
        p.setBrush(plum);
        p.drawRoundedRect(face.translated(0, 4), 14, 14);
    }
    QColor fill = m_face;
    if (m_outerStyle == Raised)
        fill = m_face.lighter(112);
    else if (m_outerStyle == Inset)
        fill = m_face.darker(115);
    p.setPen(QPen(plum, 3));
    p.setBrush(fill);
    p.drawRoundedRect(face, 14, 14);
    // A soft shine on the upper half reads as a rounded, pressable face.
    if (m_outerStyle != Inset) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, 70));
        p.drawRoundedRect(face.adjusted(8, 5, -8, -face.height() / 2), 8, 8);
    }
    if (hasFocus()) {
        p.setPen(QPen(plum, 1.5, Qt::DotLine));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(face.adjusted(6, 6, -6, -6), 10, 10);
    }
    p.setPen(plum);
    p.setFont(font());
    p.drawText(face, Qt::AlignCenter | Qt::TextShowMnemonic, text());
}

Mh3dFrame::Mh3dFrame(QWidget *parent) : QFrame(parent)
{
    setMouseTracking(true);
}

void Mh3dFrame::mouseMoveEvent(QMouseEvent *event)
{
    Q_EMIT pointerMoved();
    QFrame::mouseMoveEvent(event);
}

void Mh3dFrame::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x7d, 0x5b, 0xa6));
    p.drawRoundedRect(r, 18, 18);
    // Light from the top left: a bright upper rim and a deep lower one give the frame depth.
    p.setBrush(QColor(0x5d, 0x42, 0x80));
    p.drawRoundedRect(r.adjusted(6, 6, -2, -2), 14, 14);
    p.setBrush(QColor(0x6e, 0x4f, 0x95));
    p.drawRoundedRect(r.adjusted(6, 6, -6, -6), 13, 13);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(0xd6, 0xe9, 0xf8), 2));
    p.drawRoundedRect(r, 18, 18);
}

FXImage::FXImage(const QString &resource, QWidget *parent) : QWidget(parent), m_renderer(resource)
{
    m_renderer.setAspectRatioMode(Qt::KeepAspectRatio);
}

void FXImage::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    m_renderer.render(&p, QRectF(rect()));
}

} // namespace nivra
