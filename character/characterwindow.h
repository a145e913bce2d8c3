#pragma once

#include "character.h"

namespace nivra {

class CharacterService;

// The character's frameless, always-on-top window and its speech balloon. The window is as
// large as everything the figure's animations draw; the balloon lets every click through.
std::unique_ptr<CharacterView> makeCharacterWindow(CharacterService &service, Character &character);

} // namespace nivra
