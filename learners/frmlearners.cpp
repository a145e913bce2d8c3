/*
 * Shows a window with a tile for each learner, from which one is chosen, added, renamed or
 * removed. The tiles are rebuilt from the roster after a rename or a removal, while a new learner
 * counts as chosen at once. Choosing or leaving sets m_done and emits finished a single time, with
 * m_choice holding the learner or nothing. Faces are drawn on other threads; a timer on the
 * window's own thread collects them, keeps them by character name and hands them to the labels
 * still waiting.
 */
#include "frmlearners.h"

#include "dialogs.h"
#include "figure.h"
#include "figurerenderer.h"
#include "look.h"
#include "palette.h"
#include "poseplayer.h"

#include <QCloseEvent>
#include <QDir>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>

namespace nivra {

namespace {

const QString Title = QStringLiteral("Nivra Math");
constexpr int kFacePx = 112;
constexpr int kColumns = 3;

QString css(const QColor &c)
{
    return c.name(QColor::HexRgb);
}

// The picker's type and targets at the given scale (1 on a 1024×600 screen).
QString pickerStyle(qreal scale)
{
    const auto px = [scale](int at1) { return QString::number(look::scaled(at1, scale)); };
    // The first arg call has nine values and fills %1 to %9; the second then finds %10 as the
    // lowest marker left, so px(190) becomes the least height of a tile. Values go in by position:
    // one added in the middle shifts all that follow.
    return QStringLiteral(
               "QScrollArea, QWidget#learnerTiles { background: transparent; }"
               "QLabel#lblWho { color: %2; font: bold %6px 'DejaVu Sans'; }"
               "QPushButton { background: %1; color: %2; border: 4px solid %2; border-radius: 18px;"
               " font: bold %7px 'DejaVu Sans'; min-height: %8px; padding: 4px 16px; }"
               "QPushButton:hover { background: white; }"
               "QPushButton:focus { background: %3; }"
               "QPushButton:pressed { background: %4; }"
               "QPushButton#cmdLearner { min-width: %9px; min-height: %10px; padding: 8px; }"
               "QPushButton#cmdNewLearner { font-size: %11px; min-height: %12px; }"
               "QPushButton:disabled { color: %5; border-color: %5; }"
               "QLabel#lblLearnerName { color: %2; font: bold %13px 'DejaVu Sans'; }")
        .arg(css(palette::cream), css(palette::plum), css(palette::sunshine), css(palette::cloud),
             css(palette::softGrey), px(34), px(18), px(40), px(200))
        .arg(px(190), px(24), px(64), px(22));
}

// The head and everything on it as the pose places them, in canvas units.
QRectF headBox(const Figure &figure, const Pose &pose, const QList<QRectF> &boxes)
{
    // Empty when the figure has no part called head or the boxes do not match its parts one for
    // one; characterFace() then shows the whole canvas.
    const int head = figure.partIndex(QStringLiteral("head"));
    if (head < 0 || boxes.size() != figure.parts.size())
        return {};
    QList<PartPlacement> placed;
    placeParts(figure, pose, placed);
    QRectF box;
    for (int i = 0; i < boxes.size() && i < placed.size(); ++i) {
        bool onHead = false;
        // Climbs from the part through its parents until it meets the head or runs out at a
        // negative index. The head itself counts.
        for (int p = i; p >= 0 && !onHead; p = figure.parts.at(p).parent)
            onHead = p == head;
        // Parts that cannot be seen are left out, as they would widen the box and make the face
        // smaller.
        if (onHead && placed.at(i).visible && placed.at(i).opacity > InvisibleOpacity &&
            !boxes.at(i).isEmpty())
            box |= placed.at(i).world.mapRect(boxes.at(i));
    }
    return box;
}

} // namespace

// Runs on a thread of its own when called from showFace(), so it works on a QImage and touches no
// widget or QPixmap, which belong to the window's thread. A file that does not load gives a null
// image.
QImage frmLearners::characterFace(const QString &characterFile, int px)
{
    const auto figure = Figure::load(characterFile, nullptr);
    if (!figure)
        return {};
    FigureRenderer renderer(figure);
    // The whole figure drawn large enough that its head alone fills the square.
    const int full = px * 3;
    const Pose rest = PosePlayer(*figure).rest();
    const QImage whole = renderer.render(rest, full);
    const qreal perUnit = full / Figure::Canvas;
    QRectF head = headBox(*figure, rest, renderer.partBoxes(perUnit));
    if (head.isEmpty())
        head = QRectF(0, 0, Figure::Canvas, Figure::Canvas);
    // A fifth is added to the longer side: a head of 100 by 80 units gets a square of 120, which
    // leaves 10 units free at the sides and 20 above and below.
    const qreal side = qMax(head.width(), head.height()) * 1.2;
    const QRectF square(head.center() - QPointF(side, side) / 2, QSizeF(side, side));
    // A round portrait: the head on a disc of sky within a plum ring.
    QImage face(px, px, QImage::Format_ARGB32_Premultiplied);
    face.fill(Qt::transparent);
    QPainter painter(&face);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    // At 112 pixels the ring is 112 / 28 = 4 wide. A pen draws half its width to each side of the
    // line, so the disc is drawn in by 2 to keep the ring inside the picture.
    const qreal ring = qMax(2.0, px / 28.0);
    const QRectF disc = QRectF(0, 0, px, px).adjusted(ring / 2, ring / 2, -ring / 2, -ring / 2);
    painter.setPen(Qt::NoPen);
    painter.setBrush(palette::sky);
    painter.drawEllipse(disc);
    QPainterPath inside;
    inside.addEllipse(disc);
    painter.setClipPath(inside);
    painter.drawImage(QRectF(0, 0, px, px), whole,
                      QRectF(square.topLeft() * perUnit, square.size() * perUnit));
    // The clip follows the middle of the ring and would cut off its outer half.
    painter.setClipping(false);
    painter.setPen(QPen(palette::plum, ring));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(disc);
    return face;
}

// The roster and the dialogs are kept by reference and must outlive the window.
frmLearners::frmLearners(LearnerRoster &roster, Dialogs &dialogs, QString characterDir,
                         QWidget *parent)
    : QWidget(parent), m_roster(roster), m_dialogs(dialogs), m_characterDir(std::move(characterDir))
{
    setObjectName(QStringLiteral("frmLearners"));
    setWindowTitle(Title);
    // Type, faces and targets grow with the screen, as the main window's do.
    m_scale = look::boxScale(QGuiApplication::primaryScreen());
    setStyleSheet(pickerStyle(m_scale));
    // Only sets the pace; showFace() starts the timer and collectFaces() stops it when no drawing
    // is left.
    m_collect.setInterval(10);
    connect(&m_collect, &QTimer::timeout, this, &frmLearners::collectFaces);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(look::scaled(32, m_scale), look::scaled(24, m_scale),
                               look::scaled(32, m_scale), look::scaled(24, m_scale));
    layout->setSpacing(look::scaled(20, m_scale));
    auto *who = new QLabel(QStringLiteral("Who is learning today?"));
    who->setObjectName(QStringLiteral("lblWho"));
    who->setAlignment(Qt::AlignCenter);
    layout->addWidget(who);

    auto *scroll = m_scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // Keeps the scroll area out of the tab order, so the focus goes from button to button.
    scroll->setFocusPolicy(Qt::NoFocus);
    m_tiles = new QWidget;
    m_tiles->setObjectName(QStringLiteral("learnerTiles"));
    m_grid = new QGridLayout(m_tiles);
    m_grid->setSpacing(look::scaled(24, m_scale));
    scroll->setWidget(m_tiles);
    layout->addWidget(scroll, 1);

    cmdNewLearner = new QPushButton(QStringLiteral("New learner"));
    cmdNewLearner->setObjectName(QStringLiteral("cmdNewLearner"));
    cmdNewLearner->installEventFilter(this);
    connect(cmdNewLearner, &QPushButton::clicked, this, &frmLearners::newLearner);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(cmdNewLearner);
    bottom->addStretch();
    layout->addLayout(bottom);
    // Comes last, as it needs the grid, the scale and cmdNewLearner, which takes the focus when
    // there are no learners.
    refresh();
}

// A face already drawn is set at once. Otherwise the label is left empty and noted as waiting, and
// collectFaces() fills it in later; with an unknown character it stays empty.
void frmLearners::showFace(QLabel *label, const QString &character)
{
    const QString name = character.toLower();
    if (const auto drawn = m_faces.constFind(name); drawn != m_faces.cend()) {
        label->setPixmap(*drawn);
        return;
    }
    // Only the four characters have files: a name from the database never picks another file.
    if (!QStringList{QStringLiteral("genie"), QStringLiteral("merlin"), QStringLiteral("peedy"),
                     QStringLiteral("robby")}
             .contains(name))
        return;
    // Noted before the check for a drawing under way, so two learners with the same character
    // share one drawing and both labels get it.
    m_waiting.insert(name, label);
    if (m_drawing.contains(name))
        return;
    // A face takes tens of milliseconds to draw: the window shows first, the faces follow.
    const QString file = QDir(m_characterDir).filePath(name + QStringLiteral(".nvc"));
    // Drawn in device pixels: a side of 112 on a screen with a pixel ratio of 2 takes 224.
    const int px = qRound(look::scaled(kFacePx, m_scale) * devicePixelRatioF());
    // The task has copies of the path and the size and never reaches for the window. The last
    // future of a std::async task waits for it when destroyed, so dropping an unfinished drawing
    // blocks until it is done.
    m_drawing.insert(name, std::async(std::launch::async, [file, px] {
                               return characterFace(file, px);
                           }).share());
    m_collect.start();
}

void frmLearners::collectFaces()
{
    for (auto it = m_drawing.begin(); it != m_drawing.end();) {
        // A wait of zero only asks whether the drawing is done, so the window never stalls here.
        if (it->wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
            ++it;
            continue;
        }
        QPixmap pixmap = QPixmap::fromImage(it->get());
        // Without the ratio a picture of 224 pixels would show at twice its intended size on such
        // a screen.
        pixmap.setDevicePixelRatio(devicePixelRatioF());
        m_faces.insert(it.key(), pixmap);
        // A refresh may have deleted the label while its face was drawn; the QPointer is then
        // null.
        for (const QPointer<QLabel> &label : m_waiting.values(it.key())) {
            if (label)
                label->setPixmap(pixmap);
        }
        m_waiting.remove(it.key());
        it = m_drawing.erase(it);
    }
    if (m_drawing.isEmpty())
        m_collect.stop();
}

QPushButton *frmLearners::tile(const Learner &learner)
{
    auto *button = new QPushButton;
    button->setObjectName(QStringLiteral("cmdLearner"));
    button->setAccessibleName(learner.name);
    button->setToolTip(learner.name);
    auto *inside = new QVBoxLayout(button);
    auto *picture = new QLabel;
    picture->setObjectName(QStringLiteral("lblLearnerFace"));
    picture->setAlignment(Qt::AlignCenter);
    picture->setMinimumSize(look::scaled(kFacePx, m_scale), look::scaled(kFacePx, m_scale));
    showFace(picture, storedCharacter(learner.dbPath));
    auto *name = new QLabel(learner.name);
    name->setObjectName(QStringLiteral("lblLearnerName"));
    // A name with angle brackets is shown as typed and not read as markup.
    name->setTextFormat(Qt::PlainText);
    name->setAlignment(Qt::AlignCenter);
    name->setWordWrap(true);
    for (QLabel *label : {picture, name}) {
        // Clicks on the face or the name pass through to the button beneath.
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        inside->addWidget(label);
    }
    button->installEventFilter(this);
    // The learner is captured by copy, since the list it comes from is gone once refresh()
    // returns.
    connect(button, &QPushButton::clicked, this, [this, learner] { choose(learner); });
    return button;
}

void frmLearners::refresh()
{
    // takeAt() gives up the layout item but not its widget, so both are disposed of. The widgets
    // go by deleteLater because this can run within the click of a Rename or Remove button inside
    // one of them, which must live until that click is over.
    while (QLayoutItem *item = m_grid->takeAt(0)) {
        if (QWidget *w = item->widget())
            w->deleteLater();
        delete item;
    }
    m_learnerButtons.clear();
    const QList<Learner> learners = m_roster.learners();
    for (qsizetype i = 0; i < learners.size(); ++i) {
        const Learner &learner = learners.at(i);
        auto *column = new QWidget;
        auto *stack = new QVBoxLayout(column);
        stack->setContentsMargins(0, 0, 0, 0);
        QPushButton *button = tile(learner);
        m_learnerButtons << button;
        stack->addWidget(button);
        auto *actions = new QHBoxLayout;
        auto *rename = new QPushButton(QStringLiteral("Rename"));
        rename->setObjectName(QStringLiteral("cmdRename"));
        rename->setAccessibleName(QStringLiteral("Rename ") + learner.name);
        connect(rename, &QPushButton::clicked, this, [this, learner] { renameLearner(learner); });
        actions->addWidget(rename);
        auto *remove = new QPushButton(QStringLiteral("Remove"));
        remove->setObjectName(QStringLiteral("cmdRemove"));
        remove->setAccessibleName(QStringLiteral("Remove ") + learner.name);
        // The first learner's database stays where it has always been.
        remove->setEnabled(!learner.first);
        connect(remove, &QPushButton::clicked, this, [this, learner] { removeLearner(learner); });
        actions->addWidget(remove);
        for (QPushButton *b : {rename, remove})
            b->installEventFilter(this);
        stack->addLayout(actions);
        column->setMaximumWidth(look::scaled(300, m_scale));
        // Filled row by row: with three columns, the fifth learner (i = 4) goes to row 1, column
        // 1.
        m_grid->addWidget(column, int(i / kColumns), int(i % kColumns),
                          Qt::AlignTop | Qt::AlignHCenter);
    }
    if (!m_learnerButtons.isEmpty())
        m_learnerButtons.first()->setFocus();
    else
        cmdNewLearner->setFocus();
}

// The island's scene behind the learners: sky with a sun and two birds over a band of grass
// on sand, each outlined in plum.
void frmLearners::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal w = width(), h = height(), s = m_scale;
    p.fillRect(rect(), palette::sky);
    const QPen outline(palette::plum, 3 * s);
    p.setPen(outline);
    p.setBrush(palette::sunshine);
    p.drawEllipse(QPointF(w - 70 * s, 46 * s), 28 * s, 28 * s);
    p.setPen(QPen(palette::plum, 2.5 * s, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    for (const QPointF at : {QPointF(60 * s, 40 * s), QPointF(140 * s, 60 * s)}) {
        QPainterPath bird(at);
        // Two wings side by side: at scale 1 the bird is 28 pixels wide, and each curve rises 4.5,
        // half the height of its control point.
        bird.quadTo(at + QPointF(7, -9) * s, at + QPointF(14, 0) * s);
        bird.quadTo(at + QPointF(21, -9) * s, at + QPointF(28, 0) * s);
        p.drawPath(bird);
    }
    p.setPen(outline);
    p.setBrush(QColor(0xFF, 0xE0, 0x9A)); // sand, a pale sunshine
    // Reaches past the window at both sides and below, so at scale 1 its rounded corners are out
    // of sight. The grass is painted after it and covers its top: at scale 1 sand is left from 46
    // pixels above the bottom edge.
    p.drawRoundedRect(QRectF(-40, h - 70 * s, w + 80, 110 * s), 40 * s, 40 * s);
    p.setBrush(palette::grass);
    p.drawRoundedRect(QRectF(-40, h - 96 * s, w + 80, 50 * s), 28 * s, 28 * s);
}

void frmLearners::choose(const Learner &learner)
{
    // A double-click, or Enter held down, chooses once.
    if (m_done)
        return;
    m_done = true;
    // Set before the signal, so whoever receives it can already read the choice.
    m_choice = learner;
    Q_EMIT finished();
}

void frmLearners::leave()
{
    if (m_done)
        return;
    m_done = true;
    m_choice.reset();
    Q_EMIT finished();
}

// No is the default, so Enter pressed without reading changes nothing; any answer but Yes counts
// as no.
bool frmLearners::parentConfirms(const QString &question)
{
    return m_dialogs.messageBox(this, question, Title, Dialogs::Buttons::YesNoDefaultNo,
                                Dialogs::Icon::Question) == Dialogs::Answer::Yes;
}

void frmLearners::newLearner()
{
    if (m_done)
        return;
    const QString typed =
        m_dialogs.inputBox(this, QStringLiteral("Please type the new learner's name."),
                           QStringLiteral("New learner"), {}, kMaxNameLength);
    if (learnerName(typed).isEmpty())
        return;
    QString error;
    const auto made = m_roster.findOrCreate(typed, &error);
    if (!made) {
        // After a failure m_done is still false, so the picker stays open and can be used again.
        m_dialogs.messageBox(this, error, Title, Dialogs::Buttons::Ok, Dialogs::Icon::Critical);
        return;
    }
    choose(*made);
}

void frmLearners::renameLearner(const Learner &learner)
{
    if (m_done ||
        !parentConfirms(
            QStringLiteral("This is for a parent: give %1 another name?").arg(learner.name)))
        return;
    const QString typed =
        m_dialogs.inputBox(this, QStringLiteral("Please type the new name."),
                           QStringLiteral("Rename"), learner.name, kMaxNameLength);
    // The typed name is compared in the form learnerName() gives it, and with regard to capitals,
    // so a change from small to capital letters still goes through.
    if (learnerName(typed).isEmpty() || learnerName(typed) == learner.name)
        return;
    QString error;
    if (!m_roster.rename(learner, typed, &error))
        m_dialogs.messageBox(this, error, Title, Dialogs::Buttons::Ok, Dialogs::Icon::Warning);
    // Done after a failure too, so the tiles show what the roster holds now.
    refresh();
}

void frmLearners::removeLearner(const Learner &learner)
{
    if (m_done ||
        !parentConfirms(QStringLiteral("This is for a parent: remove %1 from this list? The "
                                       "answers are kept in the folder %2.")
                            .arg(learner.name, QDir::toNativeSeparators(m_roster.removedDir()))))
        return;
    QString error;
    if (!m_roster.remove(learner, &error))
        m_dialogs.messageBox(this, error, Title, Dialogs::Buttons::Ok, Dialogs::Icon::Warning);
    refresh();
}

// Sees the events of the buttons before they do. cmdNewLearner is left out of the scrolling
// because it stands below the scroll area, not in it.
bool frmLearners::eventFilter(QObject *watched, QEvent *event)
{
    // A family larger than the screen: the button with the focus is scrolled into sight.
    if (event->type() == QEvent::FocusIn && watched->isWidgetType() && watched != cmdNewLearner)
        m_scroll->ensureWidgetVisible(static_cast<QWidget *>(watched));
    // Enter opens what has the focus, as Space does.
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (auto *button = qobject_cast<QPushButton *>(watched); button && button->isEnabled())
                button->click();
            // Enter goes no further even when the button is disabled, so nothing else acts on the
            // same key.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void frmLearners::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
        leave();
        return;
    // The arrows follow the tab order: Down goes to the next button, as Right does, not to the
    // tile below.
    case Qt::Key_Left:
    case Qt::Key_Up:
        focusNextPrevChild(false);
        return;
    case Qt::Key_Right:
    case Qt::Key_Down:
        focusNextPrevChild(true);
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

void frmLearners::closeEvent(QCloseEvent *event)
{
    // Closed from its frame (Alt+F4) the picker is left as with Escape; whoever showed it
    // ends or goes on, so no process stays behind without a window.
    event->ignore();
    // Does nothing when a choice was already made, so a late close cannot undo it.
    leave();
}

} // namespace nivra
