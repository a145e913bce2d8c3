#include "frmagent.h"

#include "characterservice.h"
#include "designsurface.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScreen>

namespace nivra {

namespace {

constexpr qreal kPlateFontPx = 16;
constexpr qreal kButtonFontPx = 16;

// The stage the four stand on: a sky framed in plum with a sun and two small clouds, and a
// grassy island along the bottom; drawn from shapes at whatever size the window has.
class ChooserStage : public QWidget
{
public:
    explicit ChooserStage(QSize design) : m_design(design)
    {
        setObjectName(QStringLiteral("stage"));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(width() / qreal(m_design.width()), height() / qreal(m_design.height()));
        QPen outline(QColor(0x2B, 0x21, 0x40), 3);
        p.setPen(outline);
        p.setBrush(QColor(0x7E, 0xC8, 0xF2));
        p.drawRoundedRect(QRectF(4, 4, m_design.width() - 8, m_design.height() - 8), 18, 18);
        // The sun in the corner, a cloud on each side.
        p.setBrush(QColor(0xFF, 0xC9, 0x3C));
        p.drawEllipse(QPointF(m_design.width() - 40, 34), 18, 18);
        p.setPen(QPen(QColor(0x2B, 0x21, 0x40), 2));
        p.setBrush(Qt::white);
        for (const QPointF at : {QPointF(60, 26), QPointF(250, 18)}) {
            QPainterPath cloud;
            cloud.addEllipse(at, 18, 10);
            cloud.addEllipse(at + QPointF(16, -5), 14, 11);
            cloud.addEllipse(at + QPointF(30, 1), 14, 9);
            p.drawPath(cloud.simplified());
        }
        // The island: grass on a band of sand.
        p.setPen(outline);
        p.setBrush(QColor(0xFF, 0xE0, 0x9A));
        p.drawRoundedRect(QRectF(14, 168, m_design.width() - 28, 64), 30, 30);
        p.setBrush(QColor(0x6C, 0xC5, 0x70));
        p.drawRoundedRect(QRectF(14, 150, m_design.width() - 28, 44), 22, 22);
    }

private:
    QSize m_design;
};

} // namespace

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
    m_surface->place(new ChooserStage(kDesignRect.size()), QRect(QPoint(0, 0), kDesignRect.size()));
    // A name plate under each of the four where it stands.
    for (int i = 0; i < CharacterLineUp::Count; ++i) {
        const QString name = CharacterLineUp::nameOf(i);
        auto *plate = new QLabel(name.left(1).toUpper() + name.mid(1));
        plate->setObjectName(QStringLiteral("lblName") + plate->text());
        plate->setAlignment(Qt::AlignCenter);
        plate->setStyleSheet(QStringLiteral(
            "QLabel { background: #FFF8E7; color: #2B2140; border: 2px solid #2B2140;"
            " border-radius: 9px; font-weight: bold; }"));
        m_surface->place(plate, plateRect(name), kPlateFontPx);
        m_plates[size_t(i)] = plate;
    }
    m_surface->setGeometry(rect());

    Command1 = new QPushButton(QStringLiteral("&Update And Leave"));
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setAccessibleName(QStringLiteral("Update And Leave"));
    Command1->setStyleSheet(islandButtonStyle());
    Command1->setCursor(Qt::PointingHandCursor);
    // At 2640, 3120 twips, as tall and wide as its caption needs to be read and hit.
    m_surface->place(Command1, QRect(176, 208, 150, 34), kButtonFontPx);
    connect(Command1, &QPushButton::clicked, this, &frmAgent::updateAndLeave);

    m_logic->load();
}

QRect frmAgent::plateRect(const QString &name)
{
    // Centred under the figure, which stands with its top-left at its place.
    const QPoint place = CharacterChoice::placeOf(name) - kDesignRect.topLeft();
    const int centre = place.x() + kFigureDesignWidth / 2;
    return QRect(qBound(10, centre - kPlateWidth / 2, kDesignRect.width() - 10 - kPlateWidth), 160,
                 kPlateWidth, 26);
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
