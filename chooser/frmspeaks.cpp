/*
 * Shows a full-screen story page whose buttons pass the text box's contents to StoryReader to be
 * spoken or printed. The constructor places the controls on a design surface in fixed design
 * coordinates, connects the buttons and ends by loading the logic. Showing the window swaps the
 * character service's balloon obstacles for this window's own controls, and closing it tells the
 * logic to leave and puts the earlier obstacles back. The m_guarding flag ties those two ends
 * together, so the earlier list is saved once per showing and restored once.
 */
#include "frmspeaks.h"

#include "characterservice.h"
#include "designsurface.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QSvgRenderer>

namespace nivra {

namespace {

// The buttons: 16 px words and 40 px targets on the smallest screen.
constexpr qreal kFontPx = 12;
constexpr qreal kStoryFontPx = 13;

// A vector drawing filling its box.
class Picture : public QLabel
{
public:
    explicit Picture(const QString &resource, QWidget *parent = nullptr)
        : QLabel(parent), m_renderer(resource)
    {
        // A box with other proportions than the drawing leaves a margin instead of stretching the
        // picture.
        m_renderer.setAspectRatioMode(Qt::KeepAspectRatio);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    // Draws from the vector source at the current size on each paint, so the picture stays sharp
    // when the design surface is rescaled.
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        m_renderer.render(&p, QRectF(rect()));
    }

private:
    QSvgRenderer m_renderer;
};

// The small stars and pencils around the story, in design pixels.
struct Decoration
{
    const char *picture;
    QRect rect;
};
// The count of 14 is repeated in the constructor's loop and in the size of FXImages; all three
// have to change together.
constexpr Decoration kDecorations[14] = {
    {":/chooser/speaks-star.svg", {40, 40, 36, 36}},
    {":/chooser/speaks-star.svg", {92, 120, 24, 24}},
    {":/chooser/speaks-star.svg", {56, 210, 30, 30}},
    {":/chooser/speaks-star.svg", {100, 300, 22, 22}},
    {":/chooser/speaks-star.svg", {48, 380, 34, 34}},
    {":/chooser/speaks-star.svg", {520, 44, 30, 30}},
    {":/chooser/speaks-star.svg", {584, 110, 22, 22}},
    {":/chooser/speaks-star.svg", {530, 200, 36, 36}},
    {":/chooser/speaks-star.svg", {596, 290, 24, 24}},
    {":/chooser/speaks-star.svg", {540, 372, 30, 30}},
    {":/chooser/speaks-pencil.svg", {476, 80, 40, 96}},
    {":/chooser/speaks-pencil.svg", {108, 160, 36, 86}},
    {":/chooser/speaks-star.svg", {260, 14, 26, 26}},
    {":/chooser/speaks-star.svg", {360, 18, 20, 20}},
};

} // namespace

frmSpeaks::frmSpeaks(TutorState &state, CharacterService &characters,
                     StoryReader::PreviewProvider preview, QWidget *parent)
    // Dialog-type, not a tool window: its mnemonics (E&xit) are its own, not the main window's.
    : QWidget(parent, Qt::Dialog | Qt::FramelessWindowHint), m_characters(characters)
{
    setObjectName(QStringLiteral("frmSpeaks"));
    setWindowTitle(QStringLiteral("Nivra Speaks"));
    setAccessibleName(QStringLiteral("Nivra Speaks"));
    // Closing the window also deletes it, so an opener must not use a plain pointer to it
    // afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::black);
    setPalette(pal);

    m_logic = new StoryReader(state, characters, std::move(preview), this);

    m_surface = new DesignSurface(kDesignSize, this);
    m_surface->setObjectName(QStringLiteral("designSurface"));

    // The picture behind the controls.
    FXImage0 = new Picture(QStringLiteral(":/chooser/speaks-backdrop.svg"));
    FXImage0->setObjectName(QStringLiteral("picture"));
    // Placed before everything else, so the decorations and controls added later are stacked above
    // it.
    m_surface->place(FXImage0, QRect(QPoint(), kDesignSize));
    // Object names count from 1 while the array counts from 0: kDecorations[0] becomes FXImage1
    // and is kept in FXImages[0].
    for (int i = 0; i < 14; ++i) {
        auto *image = new Picture(QString::fromLatin1(kDecorations[i].picture));
        image->setObjectName(QStringLiteral("FXImage%1").arg(i + 1));
        m_surface->place(image, kDecorations[i].rect);
        FXImages[size_t(i)] = image;
    }

    txtSpeak = new QPlainTextEdit;
    txtSpeak->setObjectName(QStringLiteral("txtSpeak"));
    txtSpeak->setAccessibleName(QStringLiteral("Your story"));
    txtSpeak->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtSpeak->setStyleSheet(QStringLiteral(
        "QPlainTextEdit { background: #FFF8E7; color: #2B2140; border: 3px solid #7EC8F2;"
        " border-radius: 8px; padding: 4px; }"
        "QPlainTextEdit:focus { border-color: #FFC93C; }"));
    // At 15 twips to a pixel the box starts at 152, 64 and is 305 by 297, so it ends at 361, 11
    // pixels above the buttons at 372.
    m_surface->place(txtSpeak, twips(2280, 960, 4575, 4455), kStoryFontPx);

    const auto button = [&](QPushButton *&field, const char *name, const char *caption, int x) {
        field = new QPushButton(QString::fromLatin1(caption));
        field->setObjectName(QString::fromLatin1(name));
        // text() returns a copy, so removing the ampersand gives a clean spoken name ("E&xit"
        // becomes "Exit") while the caption keeps its mnemonic.
        field->setAccessibleName(field->text().remove(u'&'));
        field->setStyleSheet(islandButtonStyle());
        field->setCursor(Qt::PointingHandCursor);
        m_surface->place(field, twips(x, 5580, 1500, 450), kFontPx);
    };
    button(cmdPrint, "cmdPrint", "&Print", 2280);
    button(cmdSpeak, "cmdSpeak", "&Nivra Speak", 3930);
    button(cmdExit, "cmdExit", "E&xit", 5580);

    connect(cmdSpeak, &QPushButton::clicked, this, [this] {
        if (!m_logic->speak(txtSpeak->toPlainText()))
            txtSpeak->setFocus();
    });
    connect(cmdPrint, &QPushButton::clicked, this,
            [this] { m_logic->print(txtSpeak->toPlainText()); });
    connect(cmdExit, &QPushButton::clicked, this, &QWidget::close);
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    // Escape goes through the button's own click, so both ways out stay the same if Exit's
    // handling changes.
    connect(escape, &QShortcut::activated, cmdExit, &QPushButton::click);

    m_logic->load();
}

void frmSpeaks::showOnScreen()
{
    const QWidget *opener = parentWidget();
    const QScreen *screen = opener ? opener->screen() : QGuiApplication::primaryScreen();
    if (screen)
        setGeometry(screen->availableGeometry());
    setWindowState(windowState() | Qt::WindowMaximized);
    show();
    raise();
    activateWindow();
    // While the window is up the balloons keep off the story and its buttons.
    if (!m_guarding)
        m_mainObstacles = m_characters.balloonObstacles();
    // Set only after the earlier obstacles are saved. A second call while the window is up finds
    // it true and keeps that first list; otherwise this window's own obstacles would be saved as
    // the ones to restore.
    m_guarding = true;
    QList<QRect> obstacles;
    // Obstacles are in screen coordinates, so the controls are measured after the geometry is set
    // and the window shown.
    for (QWidget *control : std::initializer_list<QWidget *>{txtSpeak, cmdPrint, cmdSpeak, cmdExit})
        obstacles << QRect(control->mapToGlobal(QPoint(0, 0)), control->size());
    m_characters.setBalloonObstacles(obstacles);
}

void frmSpeaks::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The surface is in no layout, so it follows the window's size only through this call.
    m_surface->setGeometry(rect());
}

void frmSpeaks::closeEvent(QCloseEvent *event)
{
    // Unloading releases the four characters; what they were reading ends now.
    m_logic->leave();
    if (m_guarding)
        m_characters.setBalloonObstacles(m_mainObstacles);
    // Cleared so that a further close event does not put the old list back over obstacles set
    // since.
    m_guarding = false;
    event->accept();
}

} // namespace nivra
