// The real QN_247_STF.dll from the Windows build, read as a file: what the simulator's loader
// needs to find in it (a 32-bit DLL exporting two data records, a bitmap resource) and what it
// must not need (any DLL a user's machine might lack).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "pe_image.h"

namespace {

using ::testing::ElementsAreArray;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;

// The DLLs every Windows machine has, and the simulator's own SimConnect.dll. The C++ runtime is
// linked in statically, so a MinGW runtime DLL showing up here means a user's simulator would
// fail to load the gauge.
const char* const kAllowedImports[] = {
    "KERNEL32.dll",
    "msvcrt.dll",
    "SimConnect.dll",
};

constexpr uint32_t kBitmapType = 2;  // RT_BITMAP
constexpr uint32_t kBitmapId = 4096;
constexpr uint32_t kUsEnglish = 1033;
constexpr uint32_t kSide = 440;
constexpr uint32_t kInfoHeaderSize = 40;
constexpr uint32_t kPaletteEntries = 256;
constexpr uint32_t kPaletteSize = 4 * kPaletteEntries;
// Rounds a row of 8-bit pixels up to a multiple of four bytes: (440 * 8 + 31) / 32 is 110 in
// integer division, times 4 gives 440. A width of 441 would give 444. The pixel area is then 440 *
// 440 = 193600 bytes.
constexpr uint32_t kRowStride = (kSide * 8 + 31) / 32 * 4;
constexpr uint32_t kPixelsSize = kRowStride * kSide;
// Plays two parts: the index the marked pixels carry, and the first palette entry past the four
// lighter ones. Changing it therefore moves both the palette test and the pixel test.
constexpr uint8_t kMarkerIndex = 4;

// The longest result, "0xFFFFFFFF", takes 11 bytes with its terminator, so the 16-byte buffer
// holds any value.
std::string hex(uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%X", value);
    return text;
}

// Works on its own copy of the text. The lambda takes unsigned char because std::tolower is
// undefined for negative values, which a plain char above 0x7F can be.
std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// Assembles a little-endian number of up to four bytes, lowest byte first: B8 01 00 00 gives 0xB8
// + (0x01 << 8) = 440. Each byte is widened to uint32_t before the shift so that the top byte
// cannot overflow a signed int, and at() throws if the field runs past the end of the data.
uint32_t le(const std::vector<uint8_t>& bytes, std::size_t offset, std::size_t width) {
    uint32_t value = 0;
    for (std::size_t i = 0; i < width; ++i) {
        value |= uint32_t{bytes.at(offset + i)} << (8 * i);
    }
    return value;
}

// Fixture shared by all the suites below. The aliases name one class but each counts as a suite of
// its own to GoogleTest, so the load and the reset are repeated for each of them through the same
// two function-local statics. An empty image pointer is the sign of a failed load; the error text
// has meaning only then.
class DllTest : public ::testing::Test {
  protected:
    // The file is read once per suite; a missing or malformed DLL fails each test with the same
    // explanation instead of crashing the run.
    static void SetUpTestSuite() {
        const char* path = std::getenv("QN_DLL_PATH");
        // The null test has to come first, since the pointer is dereferenced next and later turned
        // into a std::string. An empty value counts as unset.
        if (path == nullptr || *path == '\0') {
            loadError() =
                "QN_DLL_PATH is not set; CTest sets it to the Windows build's QN_247_STF.dll";
            return;
        }
        // Tested ahead of the load so that a DLL not yet built gets the build command as its
        // message instead of a read error.
        if (!std::filesystem::exists(path)) {
            loadError() = std::string(path) +
                          " does not exist; build it first: cmake --preset windows && "
                          "cmake --build --preset windows";
            return;
        }
        try {
            // If load throws, the assignment never happens and the pointer stays empty, which is
            // what SetUp looks for.
            image() = std::make_unique<pe::Image>(pe::Image::load(path));
        } catch (const pe::FormatError& error) {
            loadError() = error.what();
        }
    }

    // Without this reset, a suite whose own load failed would find the previous suite's image
    // still in place and run against it.
    static void TearDownTestSuite() { image().reset(); }

    // A fatal failure in SetUp makes GoogleTest skip the test body, so no test reaches dll() with
    // an empty pointer.
    void SetUp() override {
        if (!image()) {
            FAIL() << loadError();
        }
    }

    static const pe::Image& dll() { return *image(); }

  private:
    static std::unique_ptr<pe::Image>& image() {
        static std::unique_ptr<pe::Image> loaded;
        return loaded;
    }
    static std::string& loadError() {
        static std::string error;
        return error;
    }
};

using Pe32Image = DllTest;
using Exports = DllTest;
using Imports = DllTest;
using DllManifest = DllTest;
using PanelBitmap = DllTest;

TEST_F(Pe32Image, IsA32BitDllForI386) {
    EXPECT_EQ(dll().magic(), pe::kMagicPe32)
        << "optional header magic " << hex(dll().magic()) << ", expected PE32 (0x10B)";
    EXPECT_EQ(dll().machine(), pe::kMachineI386)
        << "machine " << hex(dll().machine()) << ", expected i386 (0x14C)";
    EXPECT_TRUE(dll().isDll()) << "characteristics " << hex(dll().characteristics())
                               << " lack IMAGE_FILE_DLL (0x2000)";
}

TEST_F(Exports, AreExactlyImportTableAndLinkage) {
    std::vector<std::string> names;
    for (const pe::Export& entry : dll().exports()) {
        names.push_back(entry.name);
    }
    // The match is exact in both directions but ignores order: an additional export fails it just
    // as a missing one does.
    EXPECT_THAT(names, UnorderedElementsAre("ImportTable", "Linkage"));
}

TEST_F(Exports, AreDataOutsideExecutableSections) {
    std::vector<pe::Export> exports = dll().exports();
    for (const char* name : {"ImportTable", "Linkage"}) {
        SCOPED_TRACE(name);
        auto found = std::find_if(exports.begin(), exports.end(),
                                  [&](const pe::Export& entry) { return entry.name == name; });
        if (found == exports.end()) {
            // Recorded without ending the test, so the other name is still checked.
            ADD_FAILURE() << name << " is not exported";
            continue;
        }
        // The RVA of a forwarded entry leads to a string, so the section checks below would say
        // nothing about the data itself.
        EXPECT_FALSE(found->forwarded) << "forwarded to another DLL";
        const pe::Section* section = dll().sectionAt(found->rva);
        // Fatal, because the next check dereferences the section.
        ASSERT_NE(section, nullptr) << "RVA " << hex(found->rva) << " is in no section";
        EXPECT_FALSE(section->executable())
            << "RVA " << hex(found->rva) << " is in executable section " << section->name
            << " (characteristics " << hex(section->characteristics) << ")";
    }
}

// As the simulator finds it before module init: the panel service table's id, the word the
// simulator writes the table's address into, and the end of the list (id 0, no table).
TEST_F(Exports, ImportTableAsksForThePanelServiceTableAlone) {
    std::vector<pe::Export> exports = dll().exports();
    auto found = std::find_if(exports.begin(), exports.end(),
                              [](const pe::Export& entry) { return entry.name == "ImportTable"; });
    ASSERT_NE(found, exports.end()) << "ImportTable is not exported";
    std::vector<uint8_t> record = dll().copyAt(found->rva, 16);
    EXPECT_EQ(le(record, 0, 4), 0x0000000Fu) << "the panel service table's id";
    EXPECT_EQ(le(record, 4, 4), 0u) << "the table's address, the simulator's to write";
    EXPECT_EQ(le(record, 8, 4), 0u) << "the list's end";
    EXPECT_EQ(le(record, 12, 4), 0u) << "the list's end";
}

TEST_F(Imports, ComeOnlyFromWindowsOwnDlls) {
    std::vector<std::string> imported = dll().importedDlls();
    std::vector<std::string> foreign;
    for (const std::string& name : imported) {
        // Both sides are lowered because Windows matches DLL names without regard to case;
        // "kernel32.dll" passes as "KERNEL32.dll".
        bool allowed = std::any_of(std::begin(kAllowedImports), std::end(kAllowedImports),
                                   [&](const char* ok) { return lower(ok) == lower(name); });
        if (!allowed) {
            foreign.push_back(name);
        }
    }
    EXPECT_THAT(foreign, IsEmpty()) << "imported: " << ::testing::PrintToString(imported);
    // Either of these would load DLLs the import directory does not name.
    EXPECT_EQ(dll().directory(pe::kDelayImportDirectory).size, 0u) << "has delay-loaded imports";
    // A directory the header lacks reads as empty, so its absence passes too.
    EXPECT_EQ(dll().directory(pe::kBoundImportDirectory).size, 0u) << "has bound imports";
}

TEST_F(Imports, NameSimConnectBesideTheSystemDlls) {
    // Stricter than the test above, which a DLL importing only some of the allowed names would
    // pass: here each name must appear exactly once, in this spelling.
    EXPECT_THAT(dll().importedDlls(),
                UnorderedElementsAre("KERNEL32.dll", "msvcrt.dll", "SimConnect.dll"));
}

// SimConnect.dll exports its stdcall calls under their plain names; a decorated import
// (`SimConnect_TransmitClientEvent@24`) would fail to bind in the simulator.
TEST_F(Imports, FromSimConnectAreItsCallsByTheirUndecoratedNames) {
    // An import by ordinal would come back as "#N" and fail the match, as would any call added to
    // or dropped from this list.
    EXPECT_THAT(dll().importsFrom("SimConnect.dll"),
                UnorderedElementsAre(
                    "SimConnect_Open", "SimConnect_Close", "SimConnect_CallDispatch",
                    "SimConnect_SubscribeToSystemEvent", "SimConnect_MapClientEventToSimEvent",
                    "SimConnect_AddClientEventToNotificationGroup",
                    "SimConnect_SetNotificationGroupPriority",
                    "SimConnect_MapInputEventToClientEvent", "SimConnect_SetInputGroupState",
                    "SimConnect_SetInputGroupPriority", "SimConnect_TransmitClientEvent"));
}

TEST_F(PanelBitmap, IsStoredOnceInUsEnglishOnly) {
    std::vector<uint32_t> languages;
    for (const pe::Resource& resource : dll().resources()) {
        if (!resource.type.named && resource.type.id == kBitmapType && !resource.name.named &&
            resource.name.id == kBitmapId) {
            languages.push_back(resource.language.named ? 0xFFFFFFFF : resource.language.id);
        }
    }
    EXPECT_THAT(languages, ElementsAreArray({kUsEnglish}))
        << "languages of bitmap 4096 (0xFFFFFFFF: a named one)";
}

// The loader binds the simulator's SimConnect by the manifest a DLL carries as its resource 24/2:
// the dependency on exactly this assembly, and nothing else.
TEST_F(DllManifest, DependsOnTheSimulatorsSimConnectAssembly) {
    constexpr uint32_t kManifestType = 24;  // RT_MANIFEST
    constexpr uint32_t kDllManifestId = 2;  // a DLL's own, used when its imports are resolved
    std::vector<std::string> manifests;
    for (const pe::Resource& resource : dll().resources()) {
        if (!resource.type.named && resource.type.id == kManifestType) {
            // The id below identifies the resource only when it has no name, hence the fatal check
            // first.
            ASSERT_FALSE(resource.name.named);
            EXPECT_EQ(resource.name.id, kDllManifestId);
            std::vector<uint8_t> bytes = dll().copyAt(resource.dataRva, resource.size);
            manifests.emplace_back(bytes.begin(), bytes.end());
        }
    }
    // Must hold before manifests[0] is read.
    ASSERT_EQ(manifests.size(), 1u) << "manifest resources";
    const std::string& manifest = manifests[0];
    EXPECT_THAT(manifest, ::testing::HasSubstr("<dependentAssembly>"));
    for (const char* attribute : {"type=\"win32\"", "name=\"Microsoft.FlightSimulator.SimConnect\"",
                                  "version=\"10.0.61259.0\"", "processorArchitecture=\"x86\"",
                                  "publicKeyToken=\"67c7c14424d61b5b\""}) {
        EXPECT_THAT(manifest, ::testing::HasSubstr(attribute));
    }
    // Counts opening tags only, as "</assemblyIdentity" does not contain the search text. Resuming
    // at at + 1 steps past the match just found, so the loop ends. An identity for the DLL itself
    // would make the count 2.
    std::size_t identities = 0;
    for (std::size_t at = manifest.find("<assemblyIdentity"); at != std::string::npos;
         at = manifest.find("<assemblyIdentity", at + 1)) {
        ++identities;
    }
    EXPECT_EQ(identities, 1u) << "one assembly named, the dependency";
}

// The bitmap resource's bytes: a BITMAPINFOHEADER, the palette and the pixels, no file header.
void readBitmap(const pe::Image& image, std::vector<uint8_t>& data) {
    std::vector<pe::Resource> found = image.findResources(kBitmapType, kBitmapId, kUsEnglish);
    // A fatal assertion returns from this function alone, so callers wrap the call in
    // ASSERT_NO_FATAL_FAILURE to stop as well. It also needs a void function, which is why the
    // bytes leave through a parameter.
    ASSERT_EQ(found.size(), 1u) << "bitmap 4096 in language 1033";
    data = image.copyAt(found[0].dataRva, found[0].size);
    // 40 + 1024 + 193600 = 194664 bytes. The tests below index the data without bounds checks on
    // the strength of this.
    ASSERT_EQ(data.size(), kInfoHeaderSize + kPaletteSize + kPixelsSize)
        << "resource size is not header + 256-entry palette + 440 rows of " << kRowStride
        << " bytes";
}

TEST_F(PanelBitmap, HeaderDescribes440By440BottomUpUncompressed8Bit) {
    std::vector<uint8_t> data;
    ASSERT_NO_FATAL_FAILURE(readBitmap(dll(), data));
    struct Field {
        const char* name;
        std::size_t offset;
        std::size_t width;
        int64_t expected;
        bool isSigned;
    };
    const Field fields[] = {
        {"biSize", 0, 4, kInfoHeaderSize, false},
        {"biWidth", 4, 4, kSide, true},
        {"biHeight", 8, 4, kSide, true},  // positive: the first stored row is the bottom one
        {"biPlanes", 12, 2, 1, false},
        {"biBitCount", 14, 2, 8, false},
        {"biCompression", 16, 4, 0, false},
        {"biSizeImage", 20, 4, kPixelsSize, false},
        {"biXPelsPerMeter", 24, 4, 0, true},  // no preferred resolution
        {"biYPelsPerMeter", 28, 4, 0, true},
        {"biClrImportant", 36, 4, 0, false},  // every colour
    };
    for (const Field& field : fields) {
        uint32_t raw = le(data, field.offset, field.width);
        int64_t value = field.isSigned ? int64_t{static_cast<int32_t>(raw)} : int64_t{raw};
        EXPECT_EQ(value, field.expected) << field.name << " at offset " << field.offset;
    }
    uint32_t colorsUsed = le(data, 32, 4);
    EXPECT_TRUE(colorsUsed == 0 || colorsUsed == kPaletteEntries)
        << "biClrUsed " << colorsUsed << ": the palette must have 256 entries";
}

TEST_F(PanelBitmap, PaletteIsNearBlackWithFourMarkerShades) {
    std::vector<uint8_t> data;
    ASSERT_NO_FATAL_FAILURE(readBitmap(dll(), data));
    std::vector<std::string> wrong;
    for (uint32_t entry = 0; entry < kPaletteEntries; ++entry) {
        std::size_t at = kInfoHeaderSize + 4 * entry;
        // Entries 0 to 3 are (1,1,1) and the rest, from 4 on, pure black. A marked pixel of index
        // 4 is thus one level darker than the index 0 around it.
        uint8_t level = entry < kMarkerIndex ? 1 : 0;
        // Stored blue, green, red, reserved.
        const uint8_t expected[4] = {level, level, level, 0};
        // Entry 4 starts at 40 + 16 = 56; the last, 255, ends at byte 1063, just before the
        // pixels.
        if (!std::equal(expected, expected + 4, data.begin() + static_cast<std::ptrdiff_t>(at))) {
            wrong.push_back("entry " + std::to_string(entry) + " is BGR0 (" +
                            std::to_string(data[at]) + "," + std::to_string(data[at + 1]) + "," +
                            std::to_string(data[at + 2]) + "," + std::to_string(data[at + 3]) +
                            "), expected (" + std::to_string(level) + "," + std::to_string(level) +
                            "," + std::to_string(level) + ",0)");
        }
    }
    EXPECT_THAT(wrong, IsEmpty());
}

TEST_F(PanelBitmap, OnlySixBottomRowPixelsUseTheMarkerIndex) {
    std::vector<uint8_t> data;
    ASSERT_NO_FATAL_FAILURE(readBitmap(dll(), data));
    static_assert(kRowStride == kSide, "an 8-bit row of 440 pixels needs no padding");
    // (stored row, column, index) of every pixel that is not index 0; stored row 0 is the bottom.
    using Pixel = std::tuple<uint32_t, uint32_t, uint32_t>;
    std::vector<Pixel> marked;
    const std::size_t pixels = kInfoHeaderSize + kPaletteSize;
    for (uint32_t row = 0; row < kSide; ++row) {
        for (uint32_t column = 0; column < kRowStride; ++column) {
            // The pixels begin at 1064, so row 1, column 0 is read from byte 1504.
            uint8_t index = data[pixels + std::size_t{row} * kRowStride + column];
            // Any non-zero index is kept, so a stray pixel of another value shows up in the
            // failure too.
            if (index != 0) {
                marked.emplace_back(row, column, index);
            }
        }
    }
    // Listed by row and then column, the order of the scan, because ElementsAreArray compares
    // position by position.
    const Pixel expected[] = {{0, 0, kMarkerIndex}, {0, 1, kMarkerIndex}, {0, 2, kMarkerIndex},
                              {0, 3, kMarkerIndex}, {0, 4, kMarkerIndex}, {0, 9, kMarkerIndex}};
    EXPECT_THAT(marked, ElementsAreArray(expected)) << marked.size() << " non-zero pixels";
}

}  // namespace
