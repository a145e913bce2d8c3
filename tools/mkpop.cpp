// Synthesises the soft "pop" the main window plays when a cloud is clicked: a short sine
// whose pitch rises quickly, as a bubble's does, with a gentle attack and a fast fade.
//
//   mkpop <out.wav>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

namespace {

constexpr int SampleRate = 22050;
constexpr double Duration = 0.13;   // seconds
constexpr double Attack = 0.004;    // long enough not to click
constexpr double Decay = 0.03;      // time constant of the fade
constexpr double Release = 0.02;    // the last stretch fades to exact silence
constexpr double StartPitch = 320;  // Hz
constexpr double EndPitch = 1150;   // Hz
constexpr double PitchRise = 0.018; // time constant of the rise
constexpr double Peak = 0.5;        // about -6 dB below full scale: soft beside speech

std::vector<std::int16_t> pop()
{
    const int count = int(Duration * SampleRate);
    std::vector<double> wave(count);
    double phase = 0;
    for (int i = 0; i < count; ++i) {
        const double t = double(i) / SampleRate;
        const double pitch = StartPitch + (EndPitch - StartPitch) * (1 - std::exp(-t / PitchRise));
        phase += 2 * std::numbers::pi * pitch / SampleRate;
        double envelope = t < Attack ? 0.5 - 0.5 * std::cos(std::numbers::pi * t / Attack) : 1.0;
        envelope *= std::exp(-t / Decay);
        const double left = Duration - t;
        if (left < Release)
            envelope *= 0.5 - 0.5 * std::cos(std::numbers::pi * left / Release);
        // a touch of the octave gives the pop a rounder body than a bare sine
        wave[i] = envelope * (std::sin(phase) + 0.18 * std::sin(2 * phase));
    }
    double highest = 0;
    for (double v : wave)
        highest = std::max(highest, std::abs(v));
    std::vector<std::int16_t> samples(count);
    for (int i = 0; i < count; ++i)
        samples[i] = std::int16_t(std::lround(wave[i] / highest * Peak * 32767));
    return samples;
}

void put16(std::ofstream &out, std::uint16_t v)
{
    const char bytes[2] = {char(v & 0xFF), char(v >> 8)};
    out.write(bytes, 2);
}

void put32(std::ofstream &out, std::uint32_t v)
{
    put16(out, std::uint16_t(v & 0xFFFF));
    put16(out, std::uint16_t(v >> 16));
}

// A mono 16-bit PCM wave file, little-endian as the format requires.
bool writeWav(const std::filesystem::path &path, const std::vector<std::int16_t> &samples)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    const auto dataBytes = std::uint32_t(samples.size() * 2);
    out.write("RIFF", 4);
    put32(out, 36 + dataBytes);
    out.write("WAVEfmt ", 8);
    put32(out, 16);
    put16(out, 1); // PCM
    put16(out, 1); // mono
    put32(out, SampleRate);
    put32(out, SampleRate * 2);
    put16(out, 2);
    put16(out, 16);
    out.write("data", 4);
    put32(out, dataBytes);
    for (std::int16_t s : samples)
        put16(out, std::uint16_t(s));
    out.close();
    return bool(out);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: mkpop <out.wav>\n");
        return 2;
    }
    const std::filesystem::path target = argv[1];
    // Written beside the target and renamed, so a failed run leaves no half-written sound.
    std::filesystem::path partial = target;
    partial += ".part";
    std::error_code error;
    if (!writeWav(partial, pop())) {
        std::filesystem::remove(partial, error);
        std::fprintf(stderr, "mkpop: %s: cannot write\n", partial.string().c_str());
        return 1;
    }
    std::filesystem::rename(partial, target, error);
    if (error) {
        std::filesystem::remove(partial, error);
        std::fprintf(stderr, "mkpop: %s: cannot write: %s\n", target.string().c_str(), error.message().c_str());
        return 1;
    }
    return 0;
}
