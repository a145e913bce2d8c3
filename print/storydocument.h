#pragma once

#include <QString>

namespace nivra {

class PrintSurface;

// The story window's printout: the learner's name in the header, then the story as typed, one
// paragraph keeping its line breaks.
void composeStoryDocument(PrintSurface &surface, const QString &learnerName, const QString &story);

// The preview's title label for a story.
QString storyDocumentTitle(const QString &learnerName);

} // namespace nivra
