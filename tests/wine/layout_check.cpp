// Loads the real DLL with the Windows loader and reads its exported records byte by byte at the
// offsets the simulator reads them, and its bitmap through the resource functions. Every field
// that differs is named.
#include <windows.h>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Counts every mismatch, including those not printed. The closing line and the exit code both
// depend on it.
int failures = 0;
// Set once by main before any check runs. The section lookup and the resource functions both work
// on it.
HMODULE module = nullptr;

// Records a mismatch and returns, so one run reports as many wrong fields as it can. Only the
// first 40 are printed, but the count goes on.
void fail(const std::string& field, const std::string& detail) {
    // A badly broken image would otherwise name thousands of pixels.
    if (++failures <= 40) {
        std::printf("FAILED  %s: %s\n", field.c_str(), detail.c_str());
    }
}

// Copies the word out with memcpy, so the record needs no particular alignment. The bytes are
// taken in the machine's own order: 0F 00 00 00 reads as 0x0000000F on x86.
uint32_t wordAt(const void* record, std::size_t offset) {
    uint32_t word = 0;
    std::memcpy(&word, static_cast<const uint8_t*>(record) + offset, 4);
    return word;
}

std::string hex(uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", value);
    return text;
}

void expectWord(const char* record, const void* base, std::size_t offset, const char* field,
                uint32_t expected) {
    uint32_t actual = wordAt(base, offset);
    if (actual != expected) {
        fail(std::string(record) + " " + field + " (offset " + std::to_string(offset) + ")",
             hex(actual) + ", expected " + hex(expected));
    }
}

// The range is half open: 8 to 32 covers bytes 8 through 31 and leaves 32 to the next field's
// check. Each nonzero byte counts as a failure of its own.
void expectZeroBytes(const char* record, const void* base, std::size_t from, std::size_t to) {
    for (std::size_t offset = from; offset < to; ++offset) {
        uint8_t byte = static_cast<const uint8_t*>(base)[offset];
        if (byte != 0) {
            fail(std::string(record) + " byte " + std::to_string(offset),
                 "expected 0, is " + std::to_string(byte));
        }
    }
}

// Whether an address lies in a section of the loaded module with the given characteristic.
bool inModuleSection(uint32_t address, DWORD characteristic) {
    // A module handle is the address where the loader mapped the image, so the headers can be
    // walked in memory: DOS header, then NT headers at e_lfanew, then the section table. The
    // 32-bit header type fits only a 32-bit module.
    auto base = reinterpret_cast<const uint8_t*>(module);
    auto dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    auto nt = reinterpret_cast<const IMAGE_NT_HEADERS32*>(base + dos->e_lfanew);
    const IMAGE_SECTION_HEADER* section = IMAGE_FIRST_SECTION(nt);
    for (WORD i = 0; i < nt->FileHeader.NumberOfSections; ++i, ++section) {
        // VirtualAddress is relative to the image base. Adding the base gives the section's real
        // place even if the loader relocated the module, so it compares directly with pointers
        // stored in the records.
        uint32_t begin =
            static_cast<uint32_t>(reinterpret_cast<uintptr_t>(base)) + section->VirtualAddress;
        if (address >= begin && address < begin + section->Misc.VirtualSize) {
            return (section->Characteristics & characteristic) != 0;
        }
    }
    // Null, an address in another module and one in the image's own headers all end here, as they
    // lie in no section.
    return false;
}

// Proves only that the word points into executable memory of the module, not that it is the right
// routine. A null word fails as well.
void expectRoutine(const char* record, const void* base, std::size_t offset, const char* field) {
    uint32_t address = wordAt(base, offset);
    if (!inModuleSection(address, IMAGE_SCN_MEM_EXECUTE)) {
        fail(std::string(record) + " " + field + " (offset " + std::to_string(offset) + ")",
             hex(address) + " is not code of the module");
    }
}

// Turns a 32-bit address read from a record back into a pointer. It is usable here because the
// module is mapped into this very process.
const void* pointee(uint32_t address) {
    return reinterpret_cast<const void*>(static_cast<uintptr_t>(address));
}

// Holds only while the module's init routine has not run, since word 1 must still be zero. This
// program loads the module but never calls that routine.
void checkImportTable(const void* table) {
    expectWord("ImportTable", table, 0, "word 0", 0x0000000F);
    expectWord("ImportTable", table, 4, "word 1 (panel service table, before init)", 0);
    expectWord("ImportTable", table, 8, "word 2", 0);
    expectWord("ImportTable", table, 12, "word 3", 0);
}

void checkMouseRects(const void* rects) {
    // The list has three entries of 11 words, 44 bytes each, whose first words must be 1, 3 and 0
    // in this order.
    const uint32_t types[3] = {1, 3, 0};
    for (int entry = 0; entry < 3; ++entry) {
        const void* rect = static_cast<const uint8_t*>(rects) + 44 * entry;
        std::string name = "mouse rectangle " + std::to_string(entry + 1);
        for (std::size_t word = 0; word < 11; ++word) {
            // Word 0 is the entry's type, word 5 must have all bits set and the rest must be zero.
            // For the second entry, word 5 lies at byte 44 + 20 = 64 of the list.
            uint32_t expected = word == 0 ? types[entry] : word == 5 ? 0xFFFFFFFF : 0;
            std::string field = "word " + std::to_string(word);
            expectWord(name.c_str(), rect, 4 * word, field.c_str(), expected);
        }
    }
}

// The element must point back to the header it was reached from, so the caller passes that
// header's address. The word checks and the two zero ranges together cover bytes 0 to 95 without a
// gap.
void checkElement(const void* element, uint32_t headerAddress) {
    const char* name = "element";
    expectWord(name, element, 0, "element type", 0);
    expectWord(name, element, 4, "resource identifier", 4096);
    expectZeroBytes(name, element, 8, 32);
    expectWord(name, element, 32, "gauge header", headerAddress);
    expectWord(name, element, 36, "previous element", 0);
    expectWord(name, element, 40, "successor list", 0);
    expectWord(name, element, 44, "failure record", 0);
    expectWord(name, element, 48, "image flags", 0x00002024);
    expectWord(name, element, 52, "special-instrumentation flags", 0);
    expectWord(name, element, 56, "reserved", 0);
    expectZeroBytes(name, element, 60, 96);
}

void checkGaugeHeader(const void* header) {
    const char* name = "gauge header";
    uint32_t headerAddress = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(header));
    expectWord(name, header, 0, "header version", 1000);
    const char* gaugeName = static_cast<const char*>(pointee(wordAt(header, 4)));
    // The null test comes first because strcmp must not be given a null pointer.
    if (gaugeName == nullptr || std::strcmp(gaugeName, "STF") != 0) {
        fail("gauge header gauge name (offset 4)", "does not point to \"STF\"");
    }
    const char* routines[] = {"query routine",  "install routine",  "initialize routine",
                              "update routine", "generate routine", "draw routine",
                              "kill routine"};
    // The seven pointers stand side by side at offsets 12 to 36. The draw routine, with i = 5, is
    // at 12 + 20 = 32.
    for (std::size_t i = 0; i < 7; ++i) {
        expectRoutine(name, header, 12 + 4 * i, routines[i]);
    }
    expectWord(name, header, 40, "reserved word", 0);
    expectWord(name, header, 44, "default width", 1);
    expectZeroBytes(name, header, 48, 80);
    expectRoutine(name, header, 84, "gauge callback");
    expectWord(name, header, 88, "user data", 0);
    expectWord(name, header, 92, "parameter string", 0);
    expectZeroBytes(name, header, 96, 204);
    // Listed in the order the bytes have in memory, so a plain memcmp is enough.
    const uint8_t guid[16] = {0x47, 0x2A, 0x1C, 0x6F, 0x3D, 0x9B, 0x58, 0x4E,
                              0xA2, 0x71, 0x5C, 0x0E, 0x8D, 0x24, 0x7B, 0x13};
    if (std::memcmp(static_cast<const uint8_t*>(header) + 204, guid, 16) != 0) {
        fail("gauge header GUID (offset 204)", "is not the module's fixed GUID");
    }

    const void* elementWord = pointee(wordAt(header, 8));
    if (elementWord == nullptr) {
        fail("gauge header element list (offset 8)", "is null");
    } else {
        // The element is two steps away: the header holds the address of a list, and the list's
        // first word holds the address of the element.
        checkElement(pointee(wordAt(elementWord, 0)), headerAddress);
    }
    const void* rects = pointee(wordAt(header, 80));
    if (rects == nullptr) {
        fail("gauge header mouse rectangle list (offset 80)", "is null");
    } else {
        checkMouseRects(rects);
    }
}

void checkLinkage(const void* linkage) {
    expectWord("Linkage", linkage, 0, "word 0 (module identifier)", 0x00000013);
    expectRoutine("Linkage", linkage, 4, "word 1 (init routine)");
    expectRoutine("Linkage", linkage, 8, "word 2 (deinit routine)");
    expectWord("Linkage", linkage, 12, "word 3 (flags)", 0);
    expectWord("Linkage", linkage, 16, "word 4 (priority)", 0);
    expectWord("Linkage", linkage, 20, "word 5 (module version)", 0x00000900);
    expectWord("Linkage", linkage, 28, "word 7 (gauge table end)", 0);
    const void* header = pointee(wordAt(linkage, 24));
    // The header must lie in a writable section of the module. If it doesn't, the check stops
    // here, because the next one would follow the pointers inside it.
    if (header == nullptr || !inModuleSection(wordAt(linkage, 24), IMAGE_SCN_MEM_WRITE)) {
        fail("Linkage word 6 (gauge table)", "does not point to a gauge header of the module");
        return;
    }
    checkGaugeHeader(header);
}

void checkBitmap() {
    // Asks for one exact language: primary 9 and sublanguage 1 give 1 * 1024 + 9 = 1033.
    HRSRC found = FindResourceExA(module, MAKEINTRESOURCEA(2), MAKEINTRESOURCEA(4096),
                                  MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US));
    if (found == nullptr) {
        fail("bitmap resource 4096", "FindResource finds no bitmap 4096 in language 1033");
        return;
    }
    const auto* data = static_cast<const uint8_t*>(LockResource(LoadResource(module, found)));
    DWORD size = SizeofResource(module, found);
    const uint32_t paletteBytes = 256 * 4;
    const uint32_t pixelBytes = 440 * 440;
    // A bitmap resource has no file header, so it is 40 + 1024 + 193600 = 194664 bytes. Rows of
    // 440 bytes are already a multiple of four and need no padding. The exact size keeps every
    // later read inside the resource, even when the header fields turn out wrong.
    if (data == nullptr || size != 40 + paletteBytes + pixelBytes) {
        fail("bitmap resource 4096", "size " + std::to_string(size));
        return;
    }
    BITMAPINFOHEADER info;
    std::memcpy(&info, data, sizeof info);
    // A positive height means the rows are stored from the bottom up.
    if (info.biSize != 40 || info.biWidth != 440 || info.biHeight != 440 || info.biPlanes != 1 ||
        info.biBitCount != 8 || info.biCompression != BI_RGB) {
        fail("bitmap resource 4096", "not a 440 x 440 bottom-up uncompressed 8-bit bitmap");
    }
    for (int entry = 0; entry < 256; ++entry) {
        const uint8_t* bgrx = data + 40 + 4 * entry;
        // Entries 0 to 3 must be 1, 1, 1 and all others black. The fourth byte of an entry is not
        // compared.
        uint8_t level = entry < 4 ? 1 : 0;
        if (bgrx[0] != level || bgrx[1] != level || bgrx[2] != level) {
            fail("bitmap palette entry " + std::to_string(entry), "wrong colour");
        }
    }
    const uint8_t* pixels = data + 40 + paletteBytes;
    for (uint32_t i = 0; i < pixelBytes; ++i) {
        uint32_t column = i % 440;
        // The first 440 pixels are the picture's lowest row. There, columns 0 to 4 and 9 must hold
        // index 4, which is black in the palette, while every other pixel holds index 0, which is
        // 1, 1, 1.
        bool marker = i < 440 && (column <= 4 || column == 9);
        if (pixels[i] != (marker ? 4 : 0)) {
            fail(
                "bitmap pixel row " + std::to_string(i / 440) + " column " + std::to_string(column),
                "index " + std::to_string(pixels[i]));
        }
    }
}

}  // namespace

// The module's SimConnect.dll must be the simulator's side-by-side assembly of the version its
// manifest names, whatever lies beside the module: a copy bound by the plain search order would
// be any version at all.
void checkSimConnectBinding() {
    const char kAssemblyFolder[] =
        "\\winsxs\\x86_microsoft.flightsimulator.simconnect_67c7c14424d61b5b_10.0.61259.0_none_";
    // Only looks up a DLL already in the process and loads nothing, so this has to run while the
    // module is still loaded.
    HMODULE simConnect = GetModuleHandleA("SimConnect.dll");
    char path[MAX_PATH] = "";
    if (simConnect == nullptr || GetModuleFileNameA(simConnect, path, sizeof path) == 0) {
        fail("SimConnect binding", "the module loaded no SimConnect.dll");
        return;
    }
    std::string lower = path;
    // The folder to find is written in lower case, so a copy of the path is lowered and the
    // original kept for the messages. The cast matters because tolower is undefined for negative
    // characters.
    for (char& c : lower) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    if (lower.find(kAssemblyFolder) == std::string::npos) {
        fail("SimConnect binding",
             std::string("bound ") + path + ", not the side-by-side assembly");
        return;
    }
    std::printf("ok      SimConnect binding: %s\n", path);
}

// Returns 2 for wrong usage, 1 if the module can't be loaded or any check fails, and 0 otherwise.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::printf("usage: layout_check QN_247_STF.dll\n");
        return 2;
    }
    module = LoadLibraryA(argv[1]);
    if (module == nullptr) {
        std::printf("FAILED  LoadLibrary %s: error %lu\n", argv[1], GetLastError());
        return 1;
    }
    const void* importTable = reinterpret_cast<const void*>(GetProcAddress(module, "ImportTable"));
    const void* linkage = reinterpret_cast<const void*>(GetProcAddress(module, "Linkage"));
    // Without both exports neither record is checked, but the bitmap and the binding still are.
    if (importTable == nullptr || linkage == nullptr) {
        fail("exports", "ImportTable or Linkage not found by name");
    } else {
        checkImportTable(importTable);
        checkLinkage(linkage);
    }
    checkBitmap();
    checkSimConnectBinding();
    // Comes after all checks, since the records and the bitmap are read straight from the mapped
    // image.
    FreeLibrary(module);
    std::printf("%s: %d field%s wrong\n", failures == 0 ? "layout ok" : "layout FAILED", failures,
                failures == 1 ? "" : "s");
    return failures == 0 ? 0 : 1;
}
