#pragma once

#include "characterservice.h"

namespace nivra {

class TutorState;

// The documents whose openers move the character out of the preview's way.
enum class PreviewDocument
{
    TestResults,
    ProblemList,
    TestSheets,
    Story
};

// After the preview is shown: by the main window's txtPosition ("Cal" first, then
// "txtPosition"), the character is surprised, apologises where it has a line, glides aside and
// the new place is stored. Any other txtPosition leaves everything as it is.
void placeCharacterForPreview(PreviewDocument document, TutorState &state,
                              CharacterHandle character);

} // namespace nivra
