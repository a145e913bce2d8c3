#include "frmtest.h"

#include "characterservice.h"
#include "choices.h"
#include "clock.h"
#include "designsurface.h"
#include "palette.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QShortcut>
#include <QSvgRenderer>
#include <QTimer>

namespace nivra {

namespace {

constexpr qreal kFontPx = 10.5;
// The command row's words: 16 px and more on the smallest screen the main window fills.
constexpr qreal kButtonFontPx = 11.8;
// The paces in a parent's type (13 px) on the smallest screen.
constexpr qreal kLabelFontPx = 10.5;

// A picture from the window's vector drawings, kept in proportion; over it, when one is set,
// a few words.
class Picture : public QLabel
{
public:
    Picture(const QString &resource, QWidget *parent = nullptr)
        : QLabel(parent), m_renderer(resource)
    {
        m_renderer.setAspectRatioMode(Qt::KeepAspectRatio);
        setWordWrap(true);
        setAlignment(Qt::AlignCenter);
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        if (!text().isEmpty()) {
            QPainter p(this);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(QPen(palette::plum, 2));
            p.setBrush(palette::cream);
            p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 8, 8);
            p.end();
            QLabel::paintEvent(event);
            return;
        }
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The drawing keeps its proportions, aligned to its box's top-left corner as the
        // layout places it.
        const QSizeF drawn = m_renderer.defaultSize().scaled(size(), Qt::KeepAspectRatio);
        m_renderer.render(&p, QRectF(QPointF(0, 0), drawn));
    }

private:
    QSvgRenderer m_renderer;
};

const char *const kFrameStyle = "QFrame#Mh3dFrame1 { background: #D6E9F8; border: 3px solid "
                                "#7EC8F2; border-radius: 10px; }";
const char *const kOptionStyle =
    "QRadioButton::indicator { width: 14px; height: 14px; border-radius: 8px;"
    " border: 2px solid #2B2140; background: #FFFFFF; }"
    "QRadioButton::indicator:checked { background: #FF6F61; }"
    "QRadioButton:focus { outline: none; }"
    "QRadioButton::indicator:focus { border-color: #7D5BA6; }";

} // namespace

frmTest::frmTest(TutorState &state, CharacterService &characters, Clock &clock,
                 DocumentPrinting &documents, QWidget *parent)
    // A dialog-type window: transient for the main window, so that a click there leaves it
    // above, and with a fixed size and no buttons but close, nothing to maximise or minimise.
    : QWidget(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      m_characters(characters), m_clock(clock)
{
    setObjectName(QStringLiteral("frmTest"));
    setWindowTitle(QStringLiteral("The Big Test"));
    setAccessibleName(QStringLiteral("The Big Test"));
    setAttribute(Qt::WA_DeleteOnClose);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::black);
    pal.setColor(QPalette::WindowText, Qt::white);
    setPalette(pal);

    m_agent1 = new AgentConnection(characters, this);
    m_agent1->setObjectName(QStringLiteral("Agent1"));
    m_logic = new BigTest(state, *m_agent1, clock, documents, this);

    // Scaled as the main window shows its layout, and opened at the design place over it.
    const qreal scale = qMax(1.0, characters.screenScale());
    setFixedSize((QSizeF(kDesignSize) * scale).toSize());
    QPoint place = characters.mapToScreen(QPointF(kDesignPlace)).toPoint();
    if (const QScreen *screen = QGuiApplication::screenAt(place)) {
        // On a narrow screen the window keeps to it, whatever it then covers.
        const QRect room = screen->availableGeometry();
        place.setX(qMax(room.left(), qMin(place.x(), room.right() + 1 - width())));
        place.setY(qMax(room.top(), qMin(place.y(), room.bottom() + 1 - height())));
    }
    move(place);
    m_surface = new DesignSurface(kDesignSize, this);
    m_surface->setObjectName(QStringLiteral("designSurface"));
    m_surface->setGeometry(rect());

    const auto named = [](QWidget *w, const QString &name, const QString &accessible) {
        w->setObjectName(name);
        w->setAccessibleName(accessible);
    };

    FXImage2 = new Picture(QStringLiteral(":/bigtest/bigtest-band.svg"));
    named(FXImage2, QStringLiteral("FXImage2"), QString());
    m_surface->place(FXImage2, twips(-120, 4200, 5085, 465));

    Mh3dFrame1 = new QFrame;
    named(Mh3dFrame1, QStringLiteral("Mh3dFrame1"), QStringLiteral("Pace"));
    Mh3dFrame1->setStyleSheet(QString::fromLatin1(kFrameStyle));
    m_surface->place(Mh3dFrame1, twips(120, 600, 1815, 2655));

    m_paceGroup = new QButtonGroup(this);
    for (int i = 0; i < BigTest::PaceCount; ++i) {
        const int rowY = 600 + 240 + 360 * i;
        auto *option = new QRadioButton;
        named(option, BigTest::optionName(i), BigTest::paceLabel(i));
        option->setStyleSheet(QString::fromLatin1(kOptionStyle));
        option->setCursor(Qt::PointingHandCursor);
        m_surface->place(option, twips(120 + 240, rowY, 255, 330));
        m_paceGroup->addButton(option, i);
        options[size_t(i)] = option;

        auto *label = new QLabel(BigTest::paceLabel(i));
        named(label, QStringLiteral("FXLabel%1").arg(i + 1), BigTest::paceLabel(i));
        label->setStyleSheet(QStringLiteral("color: #2B2140; font-weight: bold;"));
        label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        label->setCursor(Qt::PointingHandCursor);
        label->installEventFilter(this);
        // Centred on its option's row, reaching to the frame's inner edge for the words.
        m_surface->place(label, twips(120 + 600, rowY + 37, 1155, 255), kLabelFontPx);
        paceLabels[size_t(i)] = label;
    }
    options[BigTest::DesignPace]->setChecked(true);
    // The window opens with the focus on the pace that is on, where a Space changes nothing.
    options[BigTest::DesignPace]->setFocus(Qt::OtherFocusReason);
    onOptionChosen(m_paceGroup, this, [this](int id) { m_logic->setPace(id); });

    const auto button = [&](BigTest::Button which, const char *caption, QRect rect) {
        auto *b = new QPushButton(QString::fromLatin1(caption));
        named(b, BigTest::buttonName(which), b->text().remove(u'&'));
        b->setStyleSheet(islandButtonStyle());
        b->setCursor(Qt::PointingHandCursor);
        m_surface->place(b, rect, kButtonFontPx);
        m_buttons[which] = b;
        return b;
    };
    // The row spans the window so that the longest caption fits its button at every scale.
    const QRect left = twips(120, 3600, 1320, 480);
    const QRect middle = twips(1530, 3600, 2130, 480);
    Command2 = button(BigTest::Command2, "&Start Test", left);
    cmdPause = button(BigTest::cmdPause, "&Pause", left);
    cmdRestart = button(BigTest::cmdRestart, "Con&tinue", left);
    // Pause keeps the P: the sheets' mnemonic is the R, so that no two buttons share a letter.
    Command3 = button(BigTest::Command3, "P&rint Test Sheets", middle);
    cmdList = button(BigTest::cmdList, "Chec&k Answers", middle);
    Command1 = button(BigTest::Command1, "E&xit", twips(3750, 3600, 930, 480));

    FXImage1 = new Picture(QStringLiteral(":/bigtest/bigtest-stopwatch.svg"));
    named(FXImage1, QStringLiteral("FXImage1"), QString());
    m_surface->place(FXImage1, twips(3840, 720, 675, 840));
    Mh3dLabel1 = new Picture(QStringLiteral(":/bigtest/bigtest-sign.svg"));
    named(Mh3dLabel1, QStringLiteral("Mh3dLabel1"), QStringLiteral("The Big Test"));
    Mh3dLabel1->setStyleSheet(QStringLiteral("color: #2B2140; font-weight: bold;"));
    // It reaches past the window's right edge; the part the window shows is placed.
    m_surface->place(Mh3dLabel1,
                     twips(1680, 2280, 3375, 1095).intersected(QRect(QPoint(), kDesignSize)),
                     kFontPx);

    connect(Command2, &QPushButton::clicked, m_logic, &BigTest::start);
    connect(cmdPause, &QPushButton::clicked, m_logic, &BigTest::pause);
    connect(cmdRestart, &QPushButton::clicked, m_logic, &BigTest::resume);
    connect(Command3, &QPushButton::clicked, m_logic, &BigTest::printTestSheets);
    connect(cmdList, &QPushButton::clicked, m_logic, &BigTest::checkAnswers);
    connect(Command1, &QPushButton::clicked, this, &QWidget::close);
    // Exit answers the Escape key in every state.
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, Command1, &QPushButton::click);

    m_due = new QTimer(this);
    m_due->setObjectName(QStringLiteral("dueTimer"));
    m_due->setSingleShot(true);
    m_due->setTimerType(Qt::PreciseTimer);
    connect(m_due, &QTimer::timeout, m_logic, &BigTest::runDue);
    connect(m_logic, &BigTest::changed, this, &frmTest::showState);
    connect(m_logic, &BigTest::dueChanged, this, &frmTest::schedule);

    m_logic->load();
    showState();
    schedule();
}

void frmTest::showState()
{
    // A button that appears takes the focus: Pause after Start, Continue after Pause, Check
    // Answers at the end, the step the character then asks for. Otherwise the focus would
    // stay on a pace option or pass from a hidden button to the one beside it, where a
    // stray Space prints the sheets (and starts the reading over) or closes the window.
    QPushButton *successor = nullptr;
    for (int b = 0; b < BigTest::ButtonCount; ++b) {
        if (m_logic->isShown(BigTest::Button(b)) && m_buttons[size_t(b)]->isHidden())
            successor = m_buttons[size_t(b)];
    }
    for (int b = 0; b < BigTest::ButtonCount; ++b) {
        if (m_logic->isShown(BigTest::Button(b)))
            m_buttons[size_t(b)]->show();
    }
    if (successor)
        successor->setFocus(Qt::OtherFocusReason);
    for (int b = 0; b < BigTest::ButtonCount; ++b) {
        if (!m_logic->isShown(BigTest::Button(b)))
            m_buttons[size_t(b)]->hide();
    }
    if (m_logic->nothingToRead()) {
        const QString nothing = QStringLiteral("There are no problems in this test to read.");
        Mh3dLabel1->setText(nothing);
        Mh3dLabel1->setAccessibleName(nothing);
    }
}

void frmTest::schedule()
{
    const qint64 due = m_logic->nextDue();
    if (due == BigTest::NeverDue) {
        m_due->stop();
        return;
    }
    m_due->start(int(qBound<qint64>(0, due - m_clock.elapsedMs(), qint64(24) * 3600 * 1000)));
}

bool frmTest::eventFilter(QObject *watched, QEvent *event)
{
    // A pace's label chooses its option too.
    if (event->type() == QEvent::MouseButtonRelease) {
        for (int i = 0; i < BigTest::PaceCount; ++i) {
            if (watched == paceLabels[size_t(i)])
                options[size_t(i)]->setChecked(true);
        }
    }
    return QWidget::eventFilter(watched, event);
}

void frmTest::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    guardFromBalloon();
}

void frmTest::guardFromBalloon()
{
    if (!m_guarding)
        m_mainObstacles = m_characters.balloonObstacles();
    m_guarding = true;
    QList<QRect> obstacles = m_mainObstacles;
    for (QWidget *control :
         std::initializer_list<QWidget *>{Mh3dFrame1, Command2, Command3, Command1, Mh3dLabel1})
        obstacles << QRect(control->mapToGlobal(QPoint(0, 0)), control->size());
    for (QWidget *control : options)
        obstacles << QRect(control->mapToGlobal(QPoint(0, 0)), control->size());
    for (QWidget *control : paceLabels)
        obstacles << QRect(control->mapToGlobal(QPoint(0, 0)), control->size());
    m_characters.setBalloonObstacles(obstacles);
}

void frmTest::closeEvent(QCloseEvent *event)
{
    if (m_guarding)
        m_characters.setBalloonObstacles(m_mainObstacles);
    m_guarding = false;
    m_due->stop();
    m_logic->closed();
    event->accept();
}

} // namespace nivra
