#include "frmagent.h"

#include "characterservice.h"
#include "designsurface.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>

namespace nivra {

frmAgent::frmAgent(TutorState &state, CharacterService &characters, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("frmAgent"));
    setWindowTitle(QStringLiteral("Change Nivra's Appearance"));
    setAccessibleName(QStringLiteral("Change Nivra's Appearance"));
    setAttribute(Qt::WA_DeleteOnClose);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::black);
    setPalette(pal);

    m_logic = new CharacterChoice(state, characters, this);

    // Over the main window at its design place, scaled as the main window shows its layout.
    const qreal scale = qMax(1.0, characters.screenScale());
    setFixedSize((QSizeF(kDesignRect.size()) * scale).toSize());
    QPoint place = characters.mapToScreen(QPointF(kDesignRect.topLeft())).toPoint();
    if (const QScreen *screen = QGuiApplication::screenAt(place)) {
        const QRect room = screen->availableGeometry();
        place.setX(qMax(room.left(), qMin(place.x(), room.right() + 1 - width())));
        place.setY(qMax(room.top(), qMin(place.y(), room.bottom() + 1 - height())));
    }
    move(place);
    m_surface = new DesignSurface(kDesignRect.size(), this);
    m_surface->setObjectName(QStringLiteral("designSurface"));
    m_surface->setGeometry(rect());

    Command1 = new QPushButton(QStringLiteral("&Update And Leave"));
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setAccessibleName(QStringLiteral("Update And Leave"));
    Command1->setStyleSheet(islandButtonStyle());
    Command1->setCursor(Qt::PointingHandCursor);
    // 2640, 3120, 1575 x 375 twips.
    m_surface->place(Command1, QRect(176, 208, 105, 25), 9);
    connect(Command1, &QPushButton::clicked, this, &frmAgent::updateAndLeave);

    m_logic->load();
}

void frmAgent::store()
{
    m_leaving = true;
    if (!m_logic->updateAndLeave())
        Q_EMIT storeFailed(m_logic->lastError());
}

void frmAgent::updateAndLeave()
{
    store();
    close();
}

void frmAgent::closeEvent(QCloseEvent *event)
{
    // The window has no way out but Update And Leave: a close from elsewhere leaves by it.
    if (!m_leaving)
        store();
    event->accept();
}

} // namespace nivra
