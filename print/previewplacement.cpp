/*
 * Moves the character aside once a preview is up, with its line, target and stored place picked by
 * document and current position. When it moves, Cal leads to Position3 and txtPosition to
 * Position2. Neither stored value passes the position check, so a repeat call does nothing until
 * other code sets the position back.
 */
#include "previewplacement.h"

#include "tutorstate.h"

namespace nivra {

namespace {

struct Placement
{
    const char16_t *speech; // nullptr: no line
    QPoint to;
    const char16_t *stored;
};

constexpr char16_t Oops[] = u"Oops, In the way again. Pardon me.";
constexpr char16_t Goodness[] = u"Goodness!, Look At Me, I'm blocking the print preview box.";

} // namespace

void placeCharacterForPreview(PreviewDocument document, TutorState &state,
                              CharacterHandle character)
{
    const QString position = state.get(TutorState::txtPosition);
    const bool cal = position == u"Cal";
    if (!cal && position != u"txtPosition")
        return;

    // ProblemList, TestSheets and Story keep this row when the position is txtPosition;
    // TestResults sets its own row for both positions.
    Placement row{Goodness, QPoint(520, 50), u"Position2"};
    switch (document) {
    case PreviewDocument::TestResults:
        row = cal ? Placement{Oops, QPoint(520, 50), u"Position3"}
                  : Placement{Goodness, QPoint(250, 150), u"Position2"};
        break;
    case PreviewDocument::ProblemList:
        if (cal)
            row = {Oops, QPoint(250, 150), u"Position3"};
        break;
    case PreviewDocument::TestSheets:
        if (cal)
            row = {nullptr, QPoint(250, 150), u"Position3"};
        break;
    case PreviewDocument::Story:
        // The story window's genie is out of the way while the main window is at home.
        if (cal)
            return;
        break;
    }
    character.play(QStringLiteral("Surprised"));
    if (row.speech)
        character.speak(QString::fromUtf16(row.speech));
    character.moveTo(row.to.x(), row.to.y());
    state.set(TutorState::txtPosition, QString::fromUtf16(row.stored));
}

} // namespace nivra
