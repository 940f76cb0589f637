// The settings file's reader on values made to show how it decodes text and converts it to the
// code page: every UTF-16 unit, and UTF-8 of every shape. One line a value, for comparing builds.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "host/quoted_text.h"
#include "platform/profile_file.h"
#include "tests/profile/profile_sweep.h"

namespace {

// Every UTF-16 unit as a value, in 256 files of 256 sections: [sN] with k=xUy for the unit U of
// number 256 * file + N. What comes back is the unit as the code page's byte.
std::string unitFileName(int block) {
    return "units" + std::to_string(block) + ".ini";
}

// UTF-8 of every shape, well formed or not, as values: 64 files with a byte-order mark, each of
// 256 sections [sN] with k=xBYTESy, BYTES a few lead, continuation and ASCII bytes in any order or
// a whole character's encoding, cut short now and then. What comes back shows how many units the
// reader made of them, and which.
std::string utf8FileName(int block) {
    return "utf8_" + std::to_string(block) + ".ini";
}

void appendUtf8Piece(Random& random, std::string& bytes) {
    const unsigned char loose[] = {0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF, 0xC0, 0xC1, 0xC2, 0xDF,
                                   0xE0, 0xE1, 0xEC, 0xED, 0xEE, 0xEF, 0xF0, 0xF1, 0xF3, 0xF4,
                                   0xF5, 0xF7, 0xF8, 0xFE, 0xFF, 'A',  '0',  ' '};
    if (random.chance(50)) {
        bytes += static_cast<char>(random.pick(loose));
        return;
    }
    const uint32_t ranges[][2] = {{0x80, 0x7FF}, {0x800, 0xFFFF}, {0x10000, 0x10FFFF}};
    const uint32_t* range = random.pick(ranges);
    std::string whole;
    appendUtf8(whole, static_cast<char32_t>(range[0] + random.below(range[1] - range[0] + 1)));
    bytes += random.chance(75) ? whole : whole.substr(0, 1 + random.below(whole.size()));
}

}  // namespace

void writeUnitFiles() {
    std::filesystem::create_directories("Vornal/TK247");
    for (int block = 0; block < 256; ++block) {
        std::string bytes;
        appendUnit(bytes, 0xFEFF, false);
        for (int low = 0; low < 256; ++low) {
            for (char c : "[s" + std::to_string(low) + "]\r\nk=x") {
                appendUnit(bytes, static_cast<unsigned char>(c), false);
            }
            appendUnit(bytes, static_cast<uint32_t>(block * 256 + low), false);
            for (char c : std::string("y\r\n")) {
                appendUnit(bytes, static_cast<unsigned char>(c), false);
            }
        }
        std::ofstream("Vornal/TK247/" + unitFileName(block), std::ios::binary) << bytes;
    }
}

void readUnitFiles() {
    for (int block = 0; block < 256; ++block) {
        std::string path = "Vornal\\TK247\\" + unitFileName(block);
        for (int low = 0; low < 256; ++low) {
            char returned[8];
            std::string section = "s" + std::to_string(low);
            uint32_t count = GetPrivateProfileStringA(section.c_str(), "k", "default", returned,
                                                      sizeof returned, path.c_str());
            std::printf("%04X %s:%u\n", block * 256 + low,
                        quoted(std::string(returned, count)).c_str(), count);
        }
    }
}

void writeUtf8Files(uint64_t seed) {
    Random random{seed};
    std::filesystem::create_directories("Vornal/TK247");
    for (int block = 0; block < 64; ++block) {
        std::string bytes = "\xEF\xBB\xBF";
        for (int section = 0; section < 256; ++section) {
            bytes += "[s" + std::to_string(section) + "]\r\nk=x";
            for (uint32_t n = 1 + random.below(4); n > 0; --n) {
                appendUtf8Piece(random, bytes);
            }
            bytes += "y\r\n";
        }
        std::ofstream("Vornal/TK247/" + utf8FileName(block), std::ios::binary) << bytes;
    }
}

void readUtf8Files() {
    for (int block = 0; block < 64; ++block) {
        std::string path = "Vornal\\TK247\\" + utf8FileName(block);
        for (int section = 0; section < 256; ++section) {
            char returned[32];
            std::string name = "s" + std::to_string(section);
            uint32_t count = GetPrivateProfileStringA(name.c_str(), "k", "default", returned,
                                                      sizeof returned, path.c_str());
            std::printf("%d.%d %s:%u\n", block, section,
                        quoted(std::string(returned, count)).c_str(), count);
        }
    }
}
