#include "form1widgets.h"

#include "palette.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QSvgRenderer>
#include <QTabBar>
#include <QThreadPool>
#include <QtMath>

namespace nivra {

namespace {

using namespace palette;

// The pictures are read and scaled one after another on one thread of their own: at the start
// it works beside the building of the window without many threads faulting pages in at once.
template <typename Work> auto onPictureThread(Work work) -> std::future<decltype(work())>
{
    // The application's: its end waits for the picture at work.
    static QThreadPool *const pool = [] {
        auto *p = new QThreadPool(QCoreApplication::instance());
        p->setMaxThreadCount(1);
        return p;
    }();
    auto task = std::make_shared<std::packaged_task<decltype(work())()>>(std::move(work));
    auto result = task->get_future();
    pool->start([task] { (*task)(); });
    return result;
}

} // namespace

PressableLabel::PressableLabel(QWidget *parent) : QLabel(parent)
{
    setMouseTracking(true);
}

void PressableLabel::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        Q_EMIT pressed();
}

void PressableLabel::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    Q_EMIT released();
    if (rect().contains(event->position().toPoint()))
        Q_EMIT clicked();
}

void PressableLabel::mouseMoveEvent(QMouseEvent *)
{
    Q_EMIT hovered();
}

void PressableLabel::keyPressEvent(QKeyEvent *event)
{
    // What takes the keyboard focus can be used from the keyboard too.
    if (focusPolicy() != Qt::NoFocus &&
        (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return ||
         event->key() == Qt::Key_Enter)) {
        Q_EMIT clicked();
        return;
    }
    QLabel::keyPressEvent(event);
}

void PictureLabel::setPictureFile(const QString &file)
{
    if (file == m_file)
        return;
    m_file = file;
    m_scaled = QPixmap();
    m_scaledFor = QSize();
    m_preparing = {};
    m_preparingFor = QSize();
    // Read on a thread of its own while the window is built and shown, and scaled on one as
    // soon as the label has its size: the first paint only waits for what is not done yet.
    m_reading = onPictureThread([file] { return QImage(file); }).share();
    if (isVisible())
        prepare(size() * devicePixelRatioF());
    update();
}

void PictureLabel::prepare(QSize target)
{
    if (target.isEmpty() || target == m_preparingFor || target == m_scaledFor)
        return;
    m_preparingFor = target;
    m_preparing = onPictureThread([whole = m_reading, file = m_file, target] {
        const QImage image = whole.valid() ? whole.get() : QImage(file);
        return image.isNull() ? QImage()
                              : image.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    });
}

void PictureLabel::resizeEvent(QResizeEvent *event)
{
    PressableLabel::resizeEvent(event);
    // Only while the file is first read (the window being shown): later sizes, one after
    // another as a window is dragged larger, are read at their paint and not queued up here.
    if (m_reading.valid())
        prepare(size() * devicePixelRatioF());
}

void PictureLabel::paintEvent(QPaintEvent *)
{
    const qreal dpr = devicePixelRatioF();
    const QSize target = size() * dpr;
    // Only the picture at the size it is shown is kept; another size reads the file again.
    if (m_scaledFor != target && !target.isEmpty()) {
        prepare(target);
        m_scaledFor = target;
        m_preparingFor = QSize();
        m_scaled = QPixmap::fromImage(m_preparing.get());
        m_scaled.setDevicePixelRatio(dpr);
        m_reading = {};
    }
    if (m_scaled.isNull())
        return;
    QPainter painter(this);
    painter.drawPixmap(0, 0, m_scaled);
    if (hasFocus()) {
        painter.setPen(QPen(sunshine, 2, Qt::DashLine));
        painter.drawRoundedRect(rect().adjusted(2, 2, -2, -2), 8, 8);
    }
}

FeedbackLabel::FeedbackLabel(QWidget *parent) : QWidget(parent)
{
    m_timer.setInterval(33);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        // The celebration lasts about a second, then the label rests until the next answer.
        if (++m_frame >= 36)
            m_timer.stop();
        update();
    });
}

void FeedbackLabel::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    setAccessibleName(text);
    update();
}

void FeedbackLabel::setEffect(int effect, Mood mood)
{
    const bool restart = effect == 1 && (m_effect != 1 || mood != m_mood);
    m_effect = effect;
    m_mood = mood;
    if (restart && (mood == Mood::Right || mood == Mood::Wrong)) {
        m_frame = 0;
        m_timer.start();
    } else if (effect == 0) {
        m_timer.stop();
    }
    update();
}

void FeedbackLabel::paintEvent(QPaintEvent *)
{
    if (m_text.isEmpty())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QFont f = font();
    f.setBold(true);
    const qreal t = m_timer.isActive() ? m_frame / 36.0 : 1.0;
    QColor colour = QColor(0xE8, 0xF4, 0xFF);
    qreal scale = 1, shift = 0;
    if (m_effect == 1 && m_mood == Mood::Right) {
        colour = sunshine;
        scale = 1 + 0.18 * std::sin(t * M_PI) * (1 - t);
    } else if (m_effect == 1 && m_mood == Mood::Wrong) {
        colour = coral;
        shift = 8 * std::sin(t * 6 * M_PI) * (1 - t) * height() / 40.0;
    } else if (m_effect == 1) {
        colour = sky;
    }
    painter.translate(width() / 2.0 + shift, height() / 2.0);
    painter.scale(scale, scale);

    if (m_effect == 1 && m_mood == Mood::Right) {
        // Sparkles burst from behind the text and fade.
        for (int i = 0; i < 10; ++i) {
            const qreal angle = i * 2 * M_PI / 10 + 0.3;
            const qreal r = (0.25 + 0.6 * t) * width() / 2;
            const QPointF c(std::cos(angle) * r, std::sin(angle) * r * 0.35);
            QColor star = i % 2 ? sunshine : sky;
            star.setAlphaF(qMax(0.0, 1 - t));
            painter.setPen(Qt::NoPen);
            painter.setBrush(star);
            const qreal s = height() * 0.09;
            QPainterPath p;
            p.moveTo(c + QPointF(0, -s));
            p.lineTo(c + QPointF(s * 0.3, -s * 0.3));
            p.lineTo(c + QPointF(s, 0));
            p.lineTo(c + QPointF(s * 0.3, s * 0.3));
            p.lineTo(c + QPointF(0, s));
            p.lineTo(c + QPointF(-s * 0.3, s * 0.3));
            p.lineTo(c + QPointF(-s, 0));
            p.lineTo(c + QPointF(-s * 0.3, -s * 0.3));
            p.closeSubpath();
            painter.drawPath(p);
        }
    }
    painter.setFont(f);
    // A plum rim keeps the words readable on the black window.
    QPainterPath text;
    const QFontMetricsF fm(f);
    const qreal w = fm.horizontalAdvance(m_text);
    text.addText(QPointF(-w / 2, fm.ascent() / 2 - fm.descent() / 2 + 2), f, m_text);
    // The plum rim goes under the fill so the letters keep their full colour.
    painter.strokePath(text, QPen(plum, qMax(3.0, f.pixelSize() / 7.0), Qt::SolidLine, Qt::RoundCap,
                                  Qt::RoundJoin));
    painter.fillPath(text, colour);
}

FeedbackPicture::FeedbackPicture(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hide();
}

QString FeedbackPicture::pictureFor(FeedbackLabel::Mood mood)
{
    switch (mood) {
    case FeedbackLabel::Mood::Right:
        return QStringLiteral(":/app/feedback-right.svg");
    case FeedbackLabel::Mood::Wrong:
        return QStringLiteral(":/app/feedback-wrong.svg");
    case FeedbackLabel::Mood::Plain:
    case FeedbackLabel::Mood::Answer:
        break;
    }
    return {};
}

void FeedbackPicture::setMood(FeedbackLabel::Mood mood)
{
    m_mood = mood;
    const QString file = pictureFor(mood);
    setAccessibleName(mood == FeedbackLabel::Mood::Right   ? QStringLiteral("Right")
                      : mood == FeedbackLabel::Mood::Wrong ? QStringLiteral("Try again")
                                                           : QString());
    setVisible(!file.isEmpty());
    update();
}

void FeedbackPicture::paintEvent(QPaintEvent *)
{
    QSvgRenderer renderer(pictureFor(m_mood));
    if (!renderer.isValid())
        return;
    // Square and centred, whatever shape the surface gives the picture.
    const int side = qMin(width(), height());
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter, QRectF((width() - side) / 2.0, (height() - side) / 2.0, side, side));
}

ReturnWatch::ReturnWatch(QWidget *window) : QObject(window), m_window(window)
{
    connect(qApp, &QApplication::focusChanged, this,
            [this](QWidget *, QWidget *now) { focusMoved(now); });
}

bool ReturnWatch::isOwnBox(const QWidget *window) const
{
    if (!window || window == m_window || window->windowModality() == Qt::NonModal)
        return false;
    for (const QWidget *w = window->parentWidget(); w; w = w->parentWidget()) {
        if (w == m_window)
            return true;
    }
    return false;
}

void ReturnWatch::focusMoved(QWidget *now)
{
    // Focus leaving the program altogether says nothing about where it comes back from; a
    // window manager may pass through "no focus" between a box and its window.
    if (!now || now->window() == m_window)
        return;
    m_fromOwnBox = isOwnBox(now->window());
}

bool ReturnWatch::takeReturn()
{
    const bool fromBox = m_fromOwnBox;
    m_fromOwnBox = false;
    return !fromBox;
}

QList<QRect> activeWindowControls()
{
    // A box is read and answered as a whole: its prompt counts as much as its buttons.
    if (QWidget *box = QApplication::activeModalWidget(); box && box->isVisible())
        return {box->frameGeometry()};
    // While a window that is not a widget (a character's, on platforms that give it the
    // focus) or none has the focus, the learner still works in the last widget window.
    static QPointer<QWidget> last;
    if (QWidget *active = QApplication::activeWindow())
        last = active;
    QWidget *window = last;
    if (!window || !window->isVisible())
        return {};
    const auto isControl = [](const QWidget *w) {
        return qobject_cast<const QAbstractButton *>(w) || qobject_cast<const QLineEdit *>(w) ||
               qobject_cast<const QAbstractSpinBox *>(w) || qobject_cast<const QComboBox *>(w) ||
               qobject_cast<const QAbstractScrollArea *>(w) ||
               qobject_cast<const QAbstractSlider *>(w) || qobject_cast<const QTabBar *>(w) ||
               qobject_cast<const PressableLabel *>(w) || qobject_cast<const QMenuBar *>(w);
    };
    QList<QRect> out;
    QList<const QWidget *> counted;
    const QList<QWidget *> children = window->findChildren<QWidget *>();
    for (const QWidget *w : children) {
        if (w->window() != window || !w->isVisibleTo(window) || !isControl(w))
            continue;
        const bool inner = std::any_of(counted.begin(), counted.end(),
                                       [w](const QWidget *c) { return c->isAncestorOf(w); });
        if (inner)
            continue;
        counted.append(w);
        out.append(QRect(w->mapToGlobal(QPoint(0, 0)), w->size()));
    }
    return out;
}

DigitKey::DigitKey(QWidget *parent) : PressableLabel(parent)
{
    setAlignment(Qt::AlignCenter);
}

void DigitKey::setLook(int bevel, int foreColor, const QString &caption)
{
    m_bevel = bevel;
    m_foreColor = foreColor;
    setText(caption);
    setAccessibleName(caption.trimmed());
    update();
}

void DigitKey::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5);
    const qreal sink = m_bevel == 1 ? 2 : 0;
    QColor face = m_bevel == 1 ? cloud : cream;
    if (m_bevel == 2)
        face = Qt::white;
    // Raised keys cast a plum shadow; sunk keys sit in it.
    if (m_bevel != 1) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_bevel == 2 ? sunshine : grape);
        painter.drawRoundedRect(r.translated(0, 2), 8, 8);
    }
    painter.setPen(QPen(plum, 2));
    painter.setBrush(face);
    painter.drawRoundedRect(r.adjusted(0, sink, 0, -2 + sink), 8, 8);
    QFont f = font();
    f.setBold(true);
    painter.setFont(f);
    painter.setPen(m_foreColor == 192 ? QColor(192, 0, 0) : plum);
    painter.drawText(r.adjusted(0, sink, 0, -2 + sink), Qt::AlignCenter, text());
}

} // namespace nivra
