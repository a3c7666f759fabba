// Measuring a 25-field card with the full orientation search, and the picture's bright level, on an HD picture.

#include "engine/AutoLut.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

using namespace tintrel;

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

// A smooth colour ramp with a little pixel-to-pixel variation.
std::vector<std::uint16_t> picture()
{
    std::vector<std::uint16_t> px(static_cast<std::size_t>(kWidth) * kHeight * 4);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            std::uint16_t* p = &px[(static_cast<std::size_t>(y) * kWidth + x) * 4];
            // noise lies in 0..63; at x = 1919 red is 57570 + noise, and blue at (1919 + 1079) ×
            // 20 is 59960 + noise, so no channel wraps past 65535.
            const int noise = (x * 7 + y * 13) % 64;
            p[0] = static_cast<std::uint16_t>(x * 30 + noise);
            p[1] = static_cast<std::uint16_t>(y * 55 + noise);
            p[2] = static_cast<std::uint16_t>((x + y) * 20 + noise);
            p[3] = 65535;
        }
    }
    return px;
}

CardSpec card25()
{
    // Eleven kinds are cycled over 25 fields by i % 11, so some kinds appear three times.
    const FieldKind kinds[] = {FieldKind::White, FieldKind::Grey,    FieldKind::Grey,  FieldKind::Grey,
                               FieldKind::Black, FieldKind::Red,     FieldKind::Green, FieldKind::Blue,
                               FieldKind::Cyan,  FieldKind::Magenta, FieldKind::Yellow};
    CardSpec card;
    card.w = 250, card.h = 150;
    for (int i = 0; i < 25; ++i) {
        FieldSpec f;
        f.kind = kinds[i % 11];
        f.pct = 75;
        // The grid steps 50 across and 30 down, so fields of 40 × 24 leave gaps of 10 and 6
        // between neighbours.
        f.x = 25 + 50 * (i % 5), f.y = 15 + 30 * (i / 5);
        f.w = 40, f.h = 24;
        card.fields.push_back(f);
    }
    return card;
}

// The corners are not square to each other, so the quad is a skewed four-sided shape rather than a
// rectangle.
const Quad kQuad = {Pt{480.5, 260.5}, Pt{1420.5, 300.5}, Pt{1380.5, 840.5}, Pt{520.5, 800.5}};

void measureCardSearch(benchmark::State& state)
{
    const std::vector<std::uint16_t> px = picture();
    const Image16 img{px.data(), kWidth * 4, kWidth, kHeight};
    const CardSpec card = card25();
    for (auto _ : state)
        benchmark::DoNotOptimize(measureCard(img, card, kQuad, -1, 1));
}
BENCHMARK(measureCardSearch)->Unit(benchmark::kMillisecond);

void brightLevelWithoutCards(benchmark::State& state)
{
    const std::vector<std::uint16_t> px = picture();
    const Image16 img{px.data(), kWidth * 4, kWidth, kHeight};
    // The first rect's numbers enclose the quad's corner range of 480.5..1420.5 by 260.5..840.5.
    const std::vector<SkipRect> cards = {{480, 260, 1421, 841}, {100, 100, 400, 300}};
    for (auto _ : state)
        benchmark::DoNotOptimize(levelWithout(img, 99, cards));
}
BENCHMARK(brightLevelWithoutCards)->Unit(benchmark::kMillisecond);

} // namespace
