/*
 * Mixes wall-clock and elapsed milliseconds into one seed, unless fixSeed() has set m_fixed.
 */
#include "random.h"

#include "clock.h"

namespace nivra {

void Random::seedFromClock(const Clock &clock)
{
    if (m_fixed)
        return;
    const QDateTime t = clock.now();
    seed(static_cast<std::uint64_t>(t.toMSecsSinceEpoch()) ^
         (static_cast<std::uint64_t>(clock.elapsedMs()) << 32));
}

} // namespace nivra
