/*
 * Sends a learner's story to the surface it is given: preview and alignment are set before the
 * header, and the paragraphs go between beginDocument and endDocument.
 */
#include "storydocument.h"

#include "printsurface.h"

namespace nivra {

void composeStoryDocument(PrintSurface &surface, const QString &learnerName, const QString &story)
{
    surface.setPreview(true);
    surface.beginDocument();
    surface.setAlignment(PrintSurface::Right);
    surface.setHeader(u" A Story Written By " + learnerName);
    surface.addParagraph(QStringLiteral(" "));
    surface.addParagraph(story);
    surface.endDocument();
}

QString storyDocumentTitle(const QString &learnerName)
{
    return u"A Story By:     " + learnerName;
}

} // namespace nivra
