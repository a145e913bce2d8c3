#pragma once

#include <QString>

namespace nivra {

class CharacterService;

// `nivra-math --character-demo NAME`: the character plays every animation in turn, speaking
// each name. Returns the process exit status once the demo window is closed.
int runCharacterDemo(CharacterService &service, const QString &name);

} // namespace nivra
