// A fuzzer's input read as a stream of choices: each read takes the next bytes, and an input that
// runs out reads as zeros, so that every input, however short, is a whole run.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

class FuzzBytes {
  public:
    FuzzBytes(const uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    bool empty() const { return next_ >= size_; }
    std::size_t left() const { return size_ - std::min(next_, size_); }

    uint8_t byte() { return empty() ? 0 : data_[next_++]; }

    // One of `count` choices (count from 1 to 256).
    std::size_t choice(std::size_t count) { return byte() % count; }

    bool flag() { return (byte() & 1) != 0; }

    uint32_t word32() {
        uint32_t value = 0;
        for (int i = 0; i < 4; ++i) {
            value |= static_cast<uint32_t>(byte()) << (8 * i);
        }
        return value;
    }

    int32_t int32() { return static_cast<int32_t>(word32()); }

    double float64() {
        uint64_t bits = 0;
        for (int i = 0; i < 8; ++i) {
            bits |= static_cast<uint64_t>(byte()) << (8 * i);
        }
        double value = 0.0;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }

    // Up to `most` bytes (at most 65535): the length, one byte or two as `most` needs, then the
    // bytes (fewer when the input ends first).
    std::vector<uint8_t> bytes(std::size_t most) {
        std::size_t length = byte();
        if (most > 255) {
            length |= static_cast<std::size_t>(byte()) << 8;
        }
        return take(length % (most + 1));
    }

    std::vector<uint8_t> take(std::size_t count) {
        std::size_t taken = std::min(count, left());
        std::vector<uint8_t> out(data_ + next_, data_ + next_ + taken);
        next_ += taken;
        return out;
    }

    std::string text(std::size_t most) {
        std::vector<uint8_t> raw = bytes(most);
        return std::string(raw.begin(), raw.end());
    }

    // Everything not read yet.
    std::vector<uint8_t> rest() { return take(left()); }

  private:
    const uint8_t* data_;
    std::size_t size_;
    std::size_t next_ = 0;
};
