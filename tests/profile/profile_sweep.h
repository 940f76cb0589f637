// What the sweeps of the settings file's reader share: numbers from a seed, and text written as
// UTF-8 or as UTF-16 units. profile_sweep.cpp generates whole files; profile_sweep_values.cpp
// writes every UTF-16 unit, and UTF-8 of every shape, as values.
#pragma once

#include <cstdint>
#include <string>

// splitmix64: the same numbers from the same seed whatever the compiler or its library.
struct Random {
    uint64_t state;
    uint64_t next() {
        uint64_t z = (state += 0x9E3779B97F4A7C15u);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
        return z ^ (z >> 31);
    }
    uint32_t below(uint32_t bound) { return static_cast<uint32_t>(next() % bound); }
    bool chance(uint32_t percent) { return below(100) < percent; }
    template <typename T, std::size_t N>
    const T& pick(const T (&items)[N]) {
        return items[below(N)];
    }
};

inline void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

inline void appendUnit(std::string& out, uint32_t unit, bool bigEndian) {
    auto low = static_cast<char>(unit & 0xFF);
    auto high = static_cast<char>(unit >> 8);
    out += bigEndian ? high : low;
    out += bigEndian ? low : high;
}

// Every UTF-16 unit as a value: 256 files of 256 sections, read back as the code page's bytes.
void writeUnitFiles();
void readUnitFiles();

// UTF-8 of every shape, well formed or not, from a seed: 64 files of 256 values, read back.
void writeUtf8Files(uint64_t seed);
void readUtf8Files();
