#include "helpviewer.h"

#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace nivra {

HelpViewer::HelpViewer(QWidget *owner) : QWidget(owner, Qt::Window)
{
    setObjectName(QStringLiteral("HelpViewer"));
    setWindowTitle(QStringLiteral("Nivra Math Help"));
    resize(720, 640);

    m_browser = new QTextBrowser(this);
    m_browser->setObjectName(QStringLiteral("helpText"));
    m_browser->setOpenExternalLinks(false);
    m_browser->setAccessibleName(QStringLiteral("Help text"));

    auto *contents = new QPushButton(QStringLiteral("&Contents"), this);
    auto *back = new QPushButton(QStringLiteral("&Back"), this);
    auto *forward = new QPushButton(QStringLiteral("&Forward"), this);
    auto *close = new QPushButton(QStringLiteral("C&lose"), this);
    back->setEnabled(false);
    forward->setEnabled(false);
    connect(contents, &QPushButton::clicked, m_browser, &QTextBrowser::home);
    connect(back, &QPushButton::clicked, m_browser, &QTextBrowser::backward);
    connect(forward, &QPushButton::clicked, m_browser, &QTextBrowser::forward);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    connect(m_browser, &QTextBrowser::backwardAvailable, back, &QPushButton::setEnabled);
    connect(m_browser, &QTextBrowser::forwardAvailable, forward, &QPushButton::setEnabled);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(contents);
    buttons->addWidget(back);
    buttons->addWidget(forward);
    buttons->addStretch();
    buttons->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(m_browser);
}

void HelpViewer::showContents(const QString &helpFile)
{
    const QFileInfo info(helpFile);
    if (info.isFile() && info.isReadable()) {
        // The help file is HTML whatever its name says.
        m_browser->setSearchPaths({info.absolutePath()});
        QFile file(helpFile);
        file.open(QIODevice::ReadOnly);
        m_browser->clearHistory();
        m_browser->setHtml(QString::fromUtf8(file.readAll()));
    } else {
        m_browser->setHtml(QStringLiteral("<h2>Help is not available</h2><p>The help file "
                                          "<b>%1</b> could not be found or read.</p>")
                               .arg(helpFile.toHtmlEscaped()));
    }
    show();
    raise();
    activateWindow();
}

} // namespace nivra
