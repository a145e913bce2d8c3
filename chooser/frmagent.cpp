#include "frmagent.h"

#include "characterservice.h"
#include "designsurface.h"
#include "palette.h"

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

// The stage the four stand on: a sky framed in plum, with a light rim against the black, a sun
// and two birds, and a grassy island along the bottom; drawn from shapes at whatever size the
// window has.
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
        const qreal w = m_design.width(), h = m_design.height();
        p.setPen(QPen(palette::cream, 2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(1.5, 1.5, w - 3, h - 3), 20, 20);
        const QPen outline(palette::plum, 3);
        p.setPen(outline);
        p.setBrush(palette::sky);
        p.drawRoundedRect(QRectF(4, 4, m_design.width() - 8, m_design.height() - 8), 18, 18);
        // The sun between the name plates, two birds far off.
        p.setBrush(palette::sunshine);
        p.drawEllipse(QPointF(356, 22), 13, 13);
        p.setPen(QPen(palette::plum, 2, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        for (const QPointF at : {QPointF(136, 52), QPointF(236, 60)}) {
            QPainterPath bird(at);
            bird.quadTo(at + QPointF(4, -5), at + QPointF(8, 0));
            bird.quadTo(at + QPointF(12, -5), at + QPointF(16, 0));
            p.drawPath(bird);
        }
        // The island: grass on a band of sand.
        p.setPen(outline);
        p.setBrush(QColor(0xFF, 0xE0, 0x9A)); // sand, a pale sunshine
        p.drawRoundedRect(QRectF(14, h - 80, w - 28, 68), 30, 30);
        p.setBrush(palette::grass);
        p.drawRoundedRect(QRectF(14, h - 100, w - 28, 46), 22, 22);
    }

private:
    QSize m_design;
};

} // namespace

frmAgent::frmAgent(TutorState &state, CharacterService &characters, QWidget *parent)
    // A dialog-type window, transient for the main window: without a frame of its own it could
    // not be brought back once a click on the main window had raised that over it.
    : QWidget(parent, Qt::Dialog | Qt::FramelessWindowHint)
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
    // A name plate over each of the four where it stands.
    for (int i = 0; i < CharacterLineUp::Count; ++i) {
        const QString name = CharacterLineUp::nameOf(i);
        auto *plate = new QLabel(name.left(1).toUpper() + name.mid(1));
        plate->setObjectName(QStringLiteral("lblName") + plate->text());
        plate->setAlignment(Qt::AlignCenter);
        plate->setStyleSheet(QStringLiteral(
            "QLabel { background: #FFF8E7; color: #2B2140; border: 2px solid #2B2140;"
            " border-radius: 9px; font-weight: bold; }"));
        m_surface->place(plate, plateRect(name), kPlateFontPx);
    }
    m_surface->setGeometry(rect());

    Command1 = new QPushButton(QStringLiteral("&Update And Leave"));
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setAccessibleName(QStringLiteral("Update And Leave"));
    Command1->setStyleSheet(islandButtonStyle());
    Command1->setCursor(Qt::PointingHandCursor);
    // At 2640, 3120 twips, as tall and wide as its caption needs to be read and hit.
    m_surface->place(Command1, QRect(176, kIslandTop, 180, 34), kButtonFontPx);
    connect(Command1, &QPushButton::clicked, this, &frmAgent::updateAndLeave);

    // The window covers the main window's controls and what is read there: while it is open,
    // the four stand and speak over it alone, their balloons (the greeting's that may still be
    // playing too) clear of the line-up. The main window sets its own again when it is active
    // once more.
    characters.setBalloonObstacles(lineUpInSight(), {});
    m_logic->load();
}

QList<QRect> frmAgent::lineUpInSight() const
{
    // The band of the stage from the name plates down to the island, where the four stand.
    QRect band;
    for (int i = 0; i < CharacterLineUp::Count; ++i)
        band |= plateRect(CharacterLineUp::nameOf(i));
    band.setBottom(kIslandTop - 1);
    const qreal k = width() / qreal(kDesignRect.width());
    return {QRectF(QPointF(mapToGlobal(QPoint(0, 0))) + QPointF(band.topLeft()) * k,
                   QSizeF(band.size()) * k)
                .toAlignedRect()};
}

QRect frmAgent::plateRect(const QString &name)
{
    // Over the figure's head, as a sign hung from the top of the stage: the figures stand
    // down to the island's edge, where Update And Leave is.
    const QPoint place = CharacterChoice::placeOf(name) - kDesignRect.topLeft();
    const int centre = place.x() + kFigureCentre;
    return QRect(qBound(8, centre - kPlateWidth / 2, kDesignRect.width() - 8 - kPlateWidth), 6,
                 kPlateWidth, 24);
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
