#include "frmabout.h"

#include <QDir>
#include <QFrame>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace nivra {

namespace {

QLabel *picture(QWidget *parent, const QString &name, const QString &file, QSize size)
{
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    label->setFixedSize(size);
    label->setAlignment(Qt::AlignCenter);
    const QPixmap pixmap(file);
    // A missing picture leaves an empty space; the box still works.
    if (!pixmap.isNull()) {
        QPixmap scaled = pixmap.scaled(size * parent->devicePixelRatioF(), Qt::KeepAspectRatio,
                                       Qt::SmoothTransformation);
        scaled.setDevicePixelRatio(parent->devicePixelRatioF());
        label->setPixmap(scaled);
    }
    return label;
}

} // namespace

QString frmAbout::rightsNotice()
{
    return QStringLiteral("Copyright \u00A9 1998\u20132026 Larkmoor Software.\nAll rights reserved.");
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

    const QDir pics(QDir(appDir).filePath(QStringLiteral("pics")));
    FXImage1 = picture(this, QStringLiteral("FXImage1"), pics.filePath(QStringLiteral("about1.jpg")),
                       QSize(96, 96));
    FXImage2 = picture(this, QStringLiteral("FXImage2"), pics.filePath(QStringLiteral("about2.jpg")),
                       QSize(360, 24));
    FXImage3 = picture(this, QStringLiteral("FXImage3"), pics.filePath(QStringLiteral("about3.jpg")),
                       QSize(360, 24));

    auto *title = new QLabel(QStringLiteral("Nivra Math"), this);
    title->setObjectName(QStringLiteral("lblTitle"));
    QFont big = title->font();
    big.setPointSizeF(big.pointSizeF() * 2);
    big.setBold(true);
    title->setFont(big);

    FXLabel1 = new QLabel(QStringLiteral("Version 1.0"), this);
    FXLabel1->setObjectName(QStringLiteral("FXLabel1"));
    FXLabel2 = new QLabel(rightsNotice(), this);
    FXLabel2->setObjectName(QStringLiteral("FXLabel2"));

    // An etched line: grey over white.
    Line1 = new QFrame(this);
    Line1->setObjectName(QStringLiteral("Line1"));
    static_cast<QFrame *>(Line1)->setFrameShape(QFrame::HLine);
    static_cast<QFrame *>(Line1)->setFrameShadow(QFrame::Sunken);

    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    cmdOK->setAutoDefault(true);
    connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept); // Esc rejects: closes too

    FXLabel1->setAccessibleName(FXLabel1->text());
    FXLabel2->setAccessibleName(FXLabel2->text());
    title->setAccessibleName(title->text());
    cmdOK->setAccessibleName(cmdOK->text());
    FXImage1->setAccessibleName(QStringLiteral("Nivra Math"));

    auto *heading = new QHBoxLayout;
    heading->addWidget(FXImage1);
    auto *words = new QVBoxLayout;
    words->addWidget(title);
    words->addWidget(FXLabel1);
    words->addWidget(FXLabel2);
    heading->addLayout(words, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(FXImage2, 0, Qt::AlignHCenter);
    layout->addLayout(heading);
    layout->addWidget(FXImage3, 0, Qt::AlignHCenter);
    layout->addWidget(Line1);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

} // namespace nivra
