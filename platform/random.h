#pragma once

#include <cstdint>
#include <random>

namespace nivra {

class Clock;

// The program's one pseudo-random generator: replies and shuffled queries draw from it.
class Random
{
public:
    explicit Random(std::uint64_t seed = 1) : m_engine(seed) {}

    void seed(std::uint64_t s) { m_engine.seed(s); }
    // Reseeds from the clock, except while a test has fixed the seed.
    void seedFromClock(const Clock &clock);
    void fixSeed(std::uint64_t s)
    {
        m_fixed = true;
        seed(s);
    }

    // A uniform fraction in [0, 1).
    double fraction()
    {
        return static_cast<double>(m_engine() >> 11) * (1.0 / 9007199254740992.0);
    }
    // A whole number from 1 to n, each equally likely: the whole part of fraction() * n, plus 1.
    int oneTo(int n) { return static_cast<int>(fraction() * n) + 1; }

private:
    std::mt19937_64 m_engine;
    bool m_fixed = false;
};

} // namespace nivra
