// The flight's dice: splitmix64, whose whole state is one 64-bit word and whose arithmetic is
// integer only, so a seed gives the same flight on every build, 32-bit or 64-bit.
#pragma once

#include <cstdint>

class SoakRandom {
  public:
    explicit SoakRandom(uint64_t seed) : state_(seed) {}

    uint64_t next() {
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }

    // 0 to n - 1; n must not be 0. The slight bias of a remainder is no concern for a flight.
    uint32_t below(uint32_t n) { return static_cast<uint32_t>(next() % n); }
    // -limit to limit.
    int32_t around(int32_t limit) {
        return static_cast<int32_t>(below(2u * static_cast<uint32_t>(limit) + 1u)) - limit;
    }
    bool oneIn(uint32_t n) { return below(n) == 0; }
    uint32_t word() { return static_cast<uint32_t>(next()); }

  private:
    uint64_t state_;
};
