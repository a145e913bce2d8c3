/*
 * Opens the help file in a viewer created on first request and reused until closed; SetupHelp must
 * run first, since it sets path and owner.
 */
#include "contextids.h"

namespace nivra {

ContextIDs::~ContextIDs()
{
    CloseHelp();
}

QString ContextIDs::helpFilePath(const QString &folder)
{
    const QString trimmed = folder.trimmed();
    if (trimmed.endsWith(QLatin1Char('/')))
        return trimmed + QStringLiteral("MATH.HLP");
    return trimmed + QStringLiteral("/MATH.HLP");
}

void ContextIDs::SetupHelp(QWidget *owner)
{
    m_owner = owner;
    m_helpFile = helpFilePath(m_appDir);
}

void ContextIDs::ShowHelpContents()
{
    if (!m_viewer)
        m_viewer = new HelpViewer(m_owner);
    m_viewer->setTextPixelSize(m_textPx);
    m_viewer->showContents(m_helpFile);
}

void ContextIDs::setTextPixelSize(int px)
{
    // Kept so that a viewer created later gets it.
    m_textPx = px;
    if (m_viewer)
        m_viewer->setTextPixelSize(px);
}

void ContextIDs::CloseHelp()
{
    if (m_viewer) {
        m_viewer->close();
        // Deletion nulls the QPointer, so closing twice is harmless and the next request creates a
        // new viewer.
        delete m_viewer.data();
    }
}

} // namespace nivra
