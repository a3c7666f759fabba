#pragma once
// Live frames for the benchmarks: 1080p NV12 of random bytes, the worst case for any shortcut.

#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

namespace benchsupport {

inline constexpr int kFrameWidth = 1920;
inline constexpr int kFrameHeight = 1080;

inline std::vector<std::uint8_t> randomFrame(unsigned seed)
{
    std::mt19937 rng(seed);
    std::vector<std::uint8_t> frame(std::size_t(kFrameWidth) * kFrameHeight * 3 / 2);
    for (auto& b : frame)
        b = std::uint8_t(rng());
    return frame;
}

} // namespace benchsupport
