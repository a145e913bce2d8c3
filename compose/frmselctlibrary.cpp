#include "frmselctlibrary.h"

#include "characterservice.h"
#include "choices.h"
#include "designsurface.h"
#include "dialogs.h"
#include "palette.h"
#include "tutorstate.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyledItemDelegate>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QSvgRenderer>
#include <QtMath>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace nivra {

namespace {

// Every rectangle relative to the window, in pixels of the 645 x 443 design. What the child
// clicks is at least 30 design pixels tall (40 on the smallest screen) and its words at
// least 12.5 (16 there); a caption too long for one line takes two in its button.
const QRect kFrame1(8, 8, 201, 177);
const QRect kFrame2(24, 188, 151, 130);
const QRect kFrame3(64, 360, 497, 81);
const QRect kImage1 = twips(5280, 720, 4395, 4425);
const QRect kImage2 = twips(3000, 120, 1245, 1260);
const QRect kImage3 = twips(6720, 240, 1500, 525);
// As wide as the shelf leaves room for: "Multiplication" on one line in the list's bold type.
const QRect kList1 = twips(5280 + 1440, 720 + 480, 2250, 2055);
const QRect kNivra(536, 316, 62, 31);
const QRect kStop = kNivra;
const QRect kTimes(16, 322, 158, 34);
const QRect kCommand2(70, 364, 240, 35);
const QRect kAll(70, 402, 240, 35);
const QRect kChoose(316, 364, 240, 35);
const QRect kCommand1(316, 402, 240, 35);
const QRect kFrame4 = twips(2640, 4080, 975, 855);
const QRect kFrame5 = twips(4800, 4080, 975, 855);
const QRect kFrame6 = twips(3720, 4080, 975, 855);
const QRect kFrame7 = twips(5280 + 600, 720 + 3360, 975, 855);

// Number options: 0–4, 5–8 and 9–12 in three columns of Mh3dFrame1.
QRect numberRect(int number)
{
    const int column = number <= 4 ? 0 : number <= 8 ? 1 : 2;
    const int row = number <= 4 ? number : number <= 8 ? number - 5 : number - 9;
    return QRect(14 + 62 * column, 12 + 34 * row, 56, 31);
}

QRect operationRect(int operation)
{
    return QRect(36, 192 + 31 * operation, 130, 30);
}

constexpr qreal kButtonFontPx = 12.5;
constexpr qreal kOptionFontPx = 12.5;
constexpr qreal kListFontPx = 12.5;

const char *const kFrameStyle =
    "QFrame { background: #2B2140; border: 2px solid #7EC8F2; border-radius: 10px; }";
// Each option is a pill: cream words at rest, plum on sunshine when it is the one that is on.
const char *const kOptionStyle =
    "QRadioButton { color: #FFF8E7; font-weight: bold; border: 2px solid transparent;"
    " border-radius: 8px; padding-left: 4px; }"
    "QRadioButton { spacing: 0px; }"
    "QRadioButton::indicator { width: 0px; height: 0px; border: none; image: none; }"
    "QRadioButton:hover { border-color: #FFC93C; }"
    "QRadioButton:checked { background: #FFC93C; color: #2B2140; border-color: #FFF8E7; }"
    "QRadioButton:focus { border-color: #7EC8F2; }";
const char *const kListStyle =
    "QListWidget { background: #FFF8E7; color: #2B2140; font-weight: bold;"
    " border: 2px solid #2B2140; border-radius: 6px; }"
    "QListWidget::item { padding: 1px 2px; }"
    "QListWidget::item:selected { background: #FFC93C; color: #2B2140; }";

// A picture of the window drawn from its vector source at the size it is shown.
class SvgPicture : public QWidget
{
public:
    SvgPicture(const QString &resource, QWidget *parent = nullptr)
        : QWidget(parent), m_renderer(resource)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const qreal dpr = devicePixelRatioF();
        const QSize pixels = (QSizeF(size()) * dpr).toSize();
        if (m_cache.size() != pixels) {
            m_cache = QPixmap(pixels);
            m_cache.fill(Qt::transparent);
            QPainter p(&m_cache);
            p.setRenderHint(QPainter::Antialiasing);
            m_renderer.render(&p, QRectF(QPointF(), QSizeF(pixels)));
            m_cache.setDevicePixelRatio(dpr);
        }
        QPainter(this).drawPixmap(0, 0, m_cache);
    }

private:
    QSvgRenderer m_renderer;
    QPixmap m_cache;
};

// A button whose long caption wraps onto a second line and shrinks until it fits: the
// window's buttons are as small as its layout makes them, their captions long.
class CaptionButton : public QPushButton
{
public:
    using QPushButton::QPushButton;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QStylePainter painter(this);
        QStyleOptionButton option;
        initStyleOption(&option);
        const QString caption = option.text;
        option.text.clear();
        painter.drawControl(QStyle::CE_PushButton, option);

        const int flags = Qt::AlignCenter | Qt::TextWordWrap | Qt::TextShowMnemonic;
        const QRect area = rect().adjusted(5, 1, -5, -1);
        QFont f = font();
        for (int px = f.pixelSize(); px > 7; --px) {
            f.setPixelSize(px);
            if (area.contains(QFontMetrics(f).boundingRect(area, flags, caption)))
                break;
        }
        painter.setFont(f);
        painter.setPen(palette::plum);
        painter.drawText(area, flags, caption);
    }
};

// The list's rows as tall as a child's target (30 design pixels, 40 on the smallest screen),
// whatever size the layout gives its type.
class LibraryRows : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    static constexpr qreal kRowPerFontPx = 2.4;

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const QSize base = QStyledItemDelegate::sizeHint(option, index);
        const int px =
            option.font.pixelSize() > 0 ? option.font.pixelSize() : option.fontMetrics.height();
        return base.expandedTo(QSize(0, qCeil(px * kRowPerFontPx)));
    }
};

QString stripMnemonic(QString caption)
{
    return caption.remove(QLatin1Char('&'));
}

} // namespace

frmSelctLibrary::frmSelctLibrary(const SelectLibraryServices &services, QWidget *parent)
    // A dialog-type window: above the main window and out of the task bar as a tool window
    // would be, but its own mnemonics are its own (keys in a tool window go to the shortcuts
    // of the window beneath), and a window manager hands the focus back to it when one of its
    // boxes closes.
    : QWidget(parent, Qt::Dialog | Qt::FramelessWindowHint), m_services(services)
{
    setObjectName(QStringLiteral("frmSelctLibrary"));
    setWindowTitle(QStringLiteral("Select Library"));
    setAccessibleName(QStringLiteral("Select Library"));
    setAttribute(Qt::WA_DeleteOnClose);
    Agent1 = new AgentConnection(services.characters, this);
    Agent1->setObjectName(QStringLiteral("Agent1"));
    m_logic = new LibrarySelection(services.main, *Agent1, services.dialogs, services.clock,
                                   services.random, this);
    m_logic->setDialogParent(this);
    buildControls();
    connect(m_logic, &LibrarySelection::changed, this, &frmSelctLibrary::showState);
    connect(m_logic, &LibrarySelection::composed, this, [this] {
        m_closing = true;
        close();
    });
    connect(m_logic, &LibrarySelection::storeFailed, this, [this](const QString &message) {
        m_services.dialogs.messageBox(this, message, QStringLiteral("Nivra Math"),
                                      Dialogs::Buttons::Ok, Dialogs::Icon::Warning);
    });
    showState();
}

frmSelctLibrary::~frmSelctLibrary() = default;

void frmSelctLibrary::buildControls()
{
    m_surface = new DesignSurface(kDesignSize, this);
    m_surface->setObjectName(QStringLiteral("designSurface"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_surface);
    connect(m_surface, &DesignSurface::mappingChanged, this, &frmSelctLibrary::mapCharacters);

    auto named = [](QWidget *w, const QString &name, const QString &accessible) {
        w->setObjectName(name);
        w->setAccessibleName(accessible);
    };
    auto picture = [&](const char *name, const char *file, const char *accessible, QRect rect) {
        QWidget *w = new SvgPicture(u":/compose/"_s + QLatin1String(file));
        named(w, QString::fromLatin1(name), QString::fromLatin1(accessible));
        m_surface->place(w, rect);
        return w;
    };
    auto frame = [&](const char *name, const char *accessible, QRect rect) {
        auto *f = new QFrame;
        named(f, QString::fromLatin1(name), QString::fromLatin1(accessible));
        f->setStyleSheet(QString::fromLatin1(kFrameStyle));
        m_surface->place(f, rect);
        return f;
    };

    // Pictures and frames first, so that the controls lie on top of them.
    FXImage2 = picture("FXImage2", "compose-books.svg", "Books", kImage2);
    FXImage1 = picture("FXImage1", "compose-shelf.svg", "Library shelf", kImage1);
    FXImage3 = picture("FXImage3", "compose-banner.svg", "Libraries", kImage3);
    Mh3dFrame1 = frame("Mh3dFrame1", "Table number", kFrame1);
    Mh3dFrame2 = frame("Mh3dFrame2", "Table operation", kFrame2);
    Mh3dFrame3 = frame("Mh3dFrame3", "Library tests", kFrame3);
    Mh3dFrame4 = picture("Mh3dFrame4", "compose-plus.svg", "Addition", kFrame4);
    Mh3dFrame6 = picture("Mh3dFrame6", "compose-minus.svg", "Subtraction", kFrame6);
    Mh3dFrame5 = picture("Mh3dFrame5", "compose-times.svg", "Multiplication", kFrame5);
    Mh3dFrame7 = picture("Mh3dFrame7", "compose-divide.svg", "Division", kFrame7);

    m_numbers = new QButtonGroup(this);
    for (int n = 0; n < LibrarySelection::kNumbers; ++n) {
        auto *option = new QRadioButton(QString::number(n));
        named(option, LibrarySelection::numberOptionName(n), u"Number "_s + QString::number(n));
        option->setStyleSheet(QString::fromLatin1(kOptionStyle));
        option->setCursor(Qt::PointingHandCursor);
        m_surface->place(option, numberRect(n), kOptionFontPx);
        m_numbers->addButton(option, n);
        numberOptions[size_t(n)] = option;
    }
    onOptionChosen(m_numbers, m_logic, [this](int n) { m_logic->chooseNumber(n); });

    m_operations = new QButtonGroup(this);
    QRadioButton **operationFields[] = {&optAdd, &optSub, &optTimes, &optDiv};
    for (int op = 0; op < LibrarySelection::OperationCount; ++op) {
        const auto operation = LibrarySelection::Operation(op);
        auto *option = new QRadioButton(LibrarySelection::operationCaption(operation));
        named(option, LibrarySelection::operationOptionName(operation), option->text());
        option->setStyleSheet(QString::fromLatin1(kOptionStyle));
        option->setCursor(Qt::PointingHandCursor);
        m_surface->place(option, operationRect(op), kOptionFontPx);
        m_operations->addButton(option, op);
        *operationFields[op] = option;
    }
    onOptionChosen(m_operations, this,
                   [this](int op) { m_logic->chooseOperation(LibrarySelection::Operation(op)); });

    List1 = new QListWidget;
    named(List1, u"List1"_s, u"Libraries"_s);
    List1->setStyleSheet(QString::fromLatin1(kListStyle));
    List1->setItemDelegate(new LibraryRows(List1));
    // A library name longer than the list is scrolled to, never cut short.
    List1->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    List1->setTextElideMode(Qt::ElideNone);
    m_surface->place(List1, kList1, kListFontPx);
    onEntryChosen(List1, m_logic, [this](int row) { m_logic->choose(row); });
    connect(List1, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem *item) { m_logic->libraryDoubleClicked(List1->row(item)); });

    auto button = [&](QPushButton *&field, const char *name, const char *caption, const char *tip,
                      QRect rect) {
        field = new CaptionButton(QString::fromLatin1(caption));
        named(field, QString::fromLatin1(name), stripMnemonic(field->text()));
        field->setToolTip(QString::fromLatin1(tip));
        field->setStyleSheet(islandButtonStyle());
        field->setCursor(Qt::PointingHandCursor);
        m_surface->place(field, rect, kButtonFontPx);
    };
    button(cmdTimes, "cmdTimes", "&Create Times Tables",
           "Choose this button to create a test of a specific number of problems.", kTimes);
    button(Command2, "Command2", "Select Size Of Test From All Libraries",
           "This button will let you select the number of random problems to be included from "
           "all math libraries.",
           kCommand2);
    button(cmdAll, "cmdAll", "All Math Problems And E&xit",
           "This button will display a random test of all math problems from all libraries.", kAll);
    button(cmdChoose, "cmdChoose", "Choose Size Of Test And Leave",
           "This button lets you choose the number of random problems to be included from the "
           "library you selected in the list box above.",
           kChoose);
    button(Command1, "Command1", "Select All Problems In Library And &Leave",
           "Will generate a random test of all problems in the library you selected from the list "
           "box above.",
           kCommand1);
    button(cmdNivra, "cmdNivra", "&Nivra", "Nivra will give you a tour of this section", kNivra);
    button(cmdStop, "cmdStop", "&Stop", "Stops Tour", kStop);

    connect(cmdTimes, &QPushButton::clicked, m_logic, &LibrarySelection::cmdTimes);
    connect(Command2, &QPushButton::clicked, m_logic, &LibrarySelection::command2);
    connect(cmdAll, &QPushButton::clicked, m_logic, &LibrarySelection::cmdAll);
    connect(cmdChoose, &QPushButton::clicked, m_logic, &LibrarySelection::cmdChoose);
    connect(Command1, &QPushButton::clicked, m_logic, &LibrarySelection::command1);
    connect(cmdNivra, &QPushButton::clicked, m_logic, &LibrarySelection::cmdNivra);
    connect(cmdStop, &QPushButton::clicked, m_logic, &LibrarySelection::cmdStop);
}

void frmSelctLibrary::load()
{
    m_logic->load();
    List1->clear();
    List1->addItems(m_logic->libraries());
    showState();
}

void frmSelctLibrary::showOnScreen()
{
    // Without a window manager nothing maximises the window: give it the screen ourselves,
    // the one its opener is on.
    const QWidget *opener = parentWidget();
    if (QScreen *screen = opener ? opener->screen() : QGuiApplication::primaryScreen())
        setGeometry(screen->availableGeometry());
    showMaximized();
    raise();
    activateWindow();
}

void frmSelctLibrary::showState()
{
    if (List1->currentRow() != m_logic->chosenIndex())
        List1->setCurrentRow(m_logic->chosenIndex());
    numberOptions[size_t(m_logic->number())]->setChecked(true);
    m_operations->button(m_logic->operation())->setChecked(true);
    cmdTimes->setText(m_logic->cmdTimesCaption());
    cmdTimes->setAccessibleName(stripMnemonic(cmdTimes->text()));
    cmdStop->setVisible(m_logic->touring());
    cmdNivra->setVisible(!m_logic->touring());
}

void frmSelctLibrary::mapCharacters(QPointF origin, qreal scale)
{
    // The tour's positions are this layout's: the character follows it while the window is up,
    // and its balloon keeps off the controls the learner reads and clicks.
    CharacterService &service = m_services.characters;
    service.setScreenMapping(origin, scale);
    QList<QRect> obstacles;
    for (const QRect &r : {kFrame1, kFrame2, kFrame3, kList1, kTimes, kNivra})
        obstacles.append(QRectF(origin + QPointF(r.topLeft()) * scale, QSizeF(r.size()) * scale)
                             .toAlignedRect());
    service.setBalloonObstacles(obstacles);
}

void frmSelctLibrary::hideEvent(QHideEvent *event)
{
    // Leaving the window ends its tour: the character does not go on about this window over
    // the main one.
    if (m_logic->touring())
        m_logic->cmdStop();
    QWidget::hideEvent(event);
}

void frmSelctLibrary::closeEvent(QCloseEvent *event)
{
    // There is no way out but a command that has bound a test.
    if (!m_closing) {
        event->ignore();
        return;
    }
    m_logic->Data1().close();
    event->accept();
}

} // namespace nivra
