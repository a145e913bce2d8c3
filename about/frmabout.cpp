#include "frmabout.h"

#include "designsurface.h"

#include <QDir>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>

#include <algorithm>

namespace nivra {

namespace {

// The box's layout at scale 1, in design pixels.
constexpr QRect kImage2{24, 14, 392, 26}; // a band of number tiles
constexpr QRect kPanel{20, 50, 400, 158}; // the cream panel with the name
constexpr QRect kImage1{36, 81, 96, 96};  // the star
constexpr QRect kTitle{148, 64, 260, 42}; // "Nivra Math"
constexpr QRect kLabel1{148, 106, 260, 24};
constexpr QRect kLabel2{148, 134, 260, 62};
constexpr QRect kImage3{24, 216, 392, 26}; // a band of signs
constexpr QRect kLine1{20, 252, 400, 2};
constexpr QRect kOK{320, 262, 100, 36};
constexpr qreal kTitleFontPx = 30;
constexpr qreal kVersionFontPx = 17;
constexpr qreal kNoticeFontPx = 14;
constexpr qreal kButtonFontPx = 17;

// A picture drawn at the size it is shown; a missing one leaves an empty space and the box
// still works.
QLabel *picture(const QString &name, const QString &file)
{
    auto *label = new QLabel;
    label->setObjectName(name);
    label->setAlignment(Qt::AlignCenter);
    label->setScaledContents(true);
    const QPixmap pixmap(file);
    if (!pixmap.isNull())
        label->setPixmap(pixmap);
    return label;
}

QLabel *words(const QString &name, const QString &text, const char *style)
{
    auto *label = new QLabel(text);
    label->setObjectName(name);
    label->setAccessibleName(text);
    label->setStyleSheet(QString::fromLatin1(style));
    return label;
}

} // namespace

QString frmAbout::rightsNotice()
{
    return QStringLiteral(
        "Copyright \u00A9 1998\u20132026 Larkmoor Software.\nAll rights reserved.");
}

QSize frmAbout::designSize()
{
    return {440, 312};
}

qreal frmAbout::scaleFor(const QSize &room)
{
    // As large on the screen as the main window shows its layout, with room to spare around it.
    const qreal byWidth = 0.6 * room.width() / designSize().width();
    const qreal byHeight = 0.62 * room.height() / designSize().height();
    return std::max(1.0, std::min(byWidth, byHeight));
}

frmAbout::frmAbout(const QString &appDir, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("About Nivra Math Version 1.0"));
    // A fixed dialog border with no minimise or maximise button; as a child of the main
    // window it has no task bar entry of its own.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setModal(false);
    setAttribute(Qt::WA_DeleteOnClose);

    auto *surface = new DesignSurface(designSize(), this);
    surface->setObjectName(QStringLiteral("designSurface"));

    const QDir pics(QDir(appDir).filePath(QStringLiteral("pics")));
    FXImage2 = picture(QStringLiteral("FXImage2"), pics.filePath(QStringLiteral("about2.jpg")));
    surface->place(FXImage2, kImage2);

    auto *panel = new QFrame;
    panel->setObjectName(QStringLiteral("aboutPanel"));
    panel->setStyleSheet(QStringLiteral("#aboutPanel { background: #FFF8E7;"
                                        " border: 3px solid #FFC93C; border-radius: 14px; }"));
    surface->place(panel, kPanel);

    FXImage1 = picture(QStringLiteral("FXImage1"), pics.filePath(QStringLiteral("about1.jpg")));
    FXImage1->setAccessibleName(QStringLiteral("Nivra Math"));
    surface->place(FXImage1, kImage1);

    lblTitle = words(QStringLiteral("lblTitle"), QStringLiteral("Nivra Math"),
                     "color: #2B2140; font-weight: bold; background: transparent;");
    surface->place(lblTitle, kTitle, kTitleFontPx);
    FXLabel1 = words(QStringLiteral("FXLabel1"), QStringLiteral("Version 1.0"),
                     "color: #7D5BA6; font-weight: bold; background: transparent;");
    surface->place(FXLabel1, kLabel1, kVersionFontPx);
    FXLabel2 = words(QStringLiteral("FXLabel2"), rightsNotice(),
                     "color: #2B2140; background: transparent;");
    FXLabel2->setWordWrap(true);
    FXLabel2->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    surface->place(FXLabel2, kLabel2, kNoticeFontPx);

    FXImage3 = picture(QStringLiteral("FXImage3"), pics.filePath(QStringLiteral("about3.jpg")));
    surface->place(FXImage3, kImage3);

    // An etched line: grey over white.
    auto *line = new QFrame;
    line->setObjectName(QStringLiteral("Line1"));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setStyleSheet(QStringLiteral("#Line1 { border: none; border-top: 1px solid #9A93A8;"
                                       " border-bottom: 1px solid #FFFFFF; }"));
    Line1 = line;
    surface->place(Line1, kLine1);

    cmdOK = new QPushButton(QStringLiteral("OK"));
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setAccessibleName(cmdOK->text());
    cmdOK->setStyleSheet(islandButtonStyle());
    cmdOK->setCursor(Qt::PointingHandCursor);
    cmdOK->setDefault(true);
    cmdOK->setAutoDefault(true);
    connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept); // Esc rejects: closes too
    surface->place(cmdOK, kOK, kButtonFontPx);

    // Sized for the screen the main window is on; the layout scales with it, fonts included.
    const QScreen *screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    const QSize room = screen ? screen->availableGeometry().size() : QSize(1024, 600);
    const QSize size = (QSizeF(designSize()) * scaleFor(room)).toSize();
    setFixedSize(size);
    surface->setGeometry(QRect(QPoint(0, 0), size));
}

} // namespace nivra
