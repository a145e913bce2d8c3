#pragma once

#include "character.h"

namespace nivra {

class CharacterService;

// The character's frameless, always-on-top window and its speech balloon.
std::unique_ptr<CharacterView> makeCharacterWindow(CharacterService &service, Character &character);

// Lays out the balloon's words in lines no wider than width; returns each word's rectangle
// (same order as BalloonState::words) and the size of the text block.
struct BalloonLayout
{
    QList<QRectF> words;
    QList<int> lineOf;
    int lines = 0;
    qreal lineHeight = 0;
};
BalloonLayout layoutBalloon(const BalloonState &balloon, const QFont &font, qreal width);

} // namespace nivra
