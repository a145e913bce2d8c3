/*
 * Shows an HTML help file in a window of its own, with buttons that drive the text browser's
 * history. The browser's signals in turn enable Back and Forward. One text size governs the page
 * and the buttons, and changing it restyles both. showContents can be called again while the
 * window is open: it loads the file afresh and brings the window to the front.
 */
#include "helpviewer.h"

#include "palette.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScreen>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace nivra {

namespace {

// Each arg() call fills the lowest markers left, so the order of the calls matters: the two names
// take %1 and %2, px takes %3, and the last four colours take %4 to %7.
QString buttonStyle(int px)
{
    return QStringLiteral(
               "QPushButton { background: %1; color: %2; border: 2px solid %2; border-radius: 10px;"
               " font-weight: bold; font-size: %3px; padding: 4px 14px; }"
               "QPushButton:hover { background: #FFFFFF; border-color: %4; }"
               "QPushButton:pressed { background: %5; }"
               "QPushButton:focus { border-color: %6; }"
               "QPushButton:disabled { color: %7; border-color: %7; }")
        .arg(palette::cream.name(), palette::plum.name())
        .arg(px)
        .arg(palette::sunshine.name(), palette::cloud.name(), palette::sky.name(),
             palette::softGrey.name());
}

} // namespace

// Qt::Window makes this a window of its own although it has a parent; the owner still deletes it.
HelpViewer::HelpViewer(QWidget *owner) : QWidget(owner, Qt::Window)
{
    setObjectName(QStringLiteral("HelpViewer"));
    setWindowTitle(QStringLiteral("Nivra Math Help"));

    m_browser = new QTextBrowser(this);
    m_browser->setObjectName(QStringLiteral("helpText"));
    m_browser->setOpenExternalLinks(false);
    m_browser->setAccessibleName(QStringLiteral("Help text"));

    m_contents = new QPushButton(QStringLiteral("&Contents"), this);
    m_back = new QPushButton(QStringLiteral("&Back"), this);
    m_forward = new QPushButton(QStringLiteral("&Forward"), this);
    m_close = new QPushButton(QStringLiteral("C&lose"), this);
    for (QPushButton *b : {m_contents, m_back, m_forward, m_close}) {
        // The object name is the label without its mnemonic mark, in lower case: "C&lose" gives
        // "close". Changing a label therefore changes the name too.
        b->setObjectName(b->text().remove(QLatin1Char('&')).toLower());
        b->setCursor(Qt::PointingHandCursor);
    }
    // There is no history yet; the two signals connected below switch these buttons from here on.
    m_back->setEnabled(false);
    m_forward->setEnabled(false);
    connect(m_contents, &QPushButton::clicked, m_browser, &QTextBrowser::home);
    connect(m_back, &QPushButton::clicked, m_browser, &QTextBrowser::backward);
    connect(m_forward, &QPushButton::clicked, m_browser, &QTextBrowser::forward);
    connect(m_close, &QPushButton::clicked, this, &QWidget::close);
    connect(m_browser, &QTextBrowser::backwardAvailable, m_back, &QPushButton::setEnabled);
    connect(m_browser, &QTextBrowser::forwardAvailable, m_forward, &QPushButton::setEnabled);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_contents);
    buttons->addWidget(m_back);
    buttons->addWidget(m_forward);
    buttons->addStretch();
    buttons->addWidget(m_close);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(m_browser);

    // The island's sky behind the buttons, the help's own light page below.
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, palette::sky);
    setPalette(p);
    // Comes after the browser and all four buttons are made, since it styles each of them.
    applyTextSize();
}

void HelpViewer::setTextPixelSize(int px)
{
    // Raised to the minimum before the comparison, so that repeated requests for too small a size
    // change nothing.
    px = qMax(px, kSmallestTextPx);
    if (px == m_textPx)
        return;
    m_textPx = px;
    applyTextSize();
}

void HelpViewer::applyTextSize()
{
    QFont f = m_browser->font();
    f.setPixelSize(m_textPx);
    // The page's headings are sized relative to this, so they grow with it.
    m_browser->document()->setDefaultFont(f);
    m_browser->setStyleSheet(
        QStringLiteral("QTextBrowser { background: #FFFDF6; color: %1; border: 3px solid %1;"
                       " border-radius: 8px; padding: 6px; }")
            .arg(palette::plum.name()));
    // The size is part of the style sheet's text, so the sheet is built anew for each size.
    const QString style = buttonStyle(m_textPx);
    for (QPushButton *b : {m_contents, m_back, m_forward, m_close})
        b->setStyleSheet(style);
}

void HelpViewer::showContents(const QString &helpFile)
{
    const QFileInfo info(helpFile);
    if (info.isFile() && info.isReadable()) {
        // The help file is HTML whatever its name says. Loaded as the browser's source, it is
        // the home that Contents returns to, and the first page of the history Back walks.
        m_browser->setSearchPaths({info.absolutePath()});
        // The type is given outright because the browser would otherwise judge it by the file's
        // name.
        m_browser->setSource(QUrl::fromLocalFile(info.absoluteFilePath()),
                             QTextDocument::HtmlResource);
        // Leaves only the page just loaded, so Back cannot reach pages from an earlier showing.
        m_browser->clearHistory();
        m_browser->home();
    } else {
        // The path is escaped so that a & or < in it shows as text and is not read as markup.
        m_browser->setHtml(QStringLiteral("<h2>Help is not available</h2><p>The help file "
                                          "<b>%1</b> could not be found or read.</p>")
                               .arg(helpFile.toHtmlEscaped()));
    }
    // A window already open keeps the size the person gave it.
    if (!isVisible()) {
        // As large as it reads well, never larger than the screen it opens on.
        const QScreen *screen = parentWidget() ? parentWidget()->screen() : this->screen();
        const QRect room = screen ? screen->availableGeometry() : QRect(0, 0, 900, 720);
        resize(qMin(900, room.width() * 9 / 10), qMin(720, room.height() * 9 / 10));
    }
    // show() alone would leave a window that is already open behind the others.
    show();
    raise();
    activateWindow();
}

} // namespace nivra
