/*
 * Reads a Windows PE file into memory and answers questions about its sections, exports, imports
 * and resources. The constructor checks and parses the headers once; the other methods then work
 * from RVAs, which fileOffset turns into positions in the stored bytes. Reads are bounds-checked
 * on the way, and malformed input ends in a FormatError instead of a partial result. RVA
 * arithmetic goes through offsetRva, so a sum cannot wrap round to a low address. Table walks end
 * at a terminator, a checked count or a fixed limit.
 */
#include "pe_image.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>

namespace pe {

namespace {

constexpr std::size_t kDosHeaderSize = 0x40;
constexpr std::size_t kLfanewOffset = 0x3C;
constexpr std::size_t kCoffHeaderSize = 20;
constexpr std::size_t kSectionHeaderSize = 40;
// In a resource entry this bit marks a name given as a string, or a target that is another
// directory. The remaining 31 bits are an offset from the resource root.
constexpr uint32_t kHighBit = 0x80000000;
// The loader reads type, name and language; the directory never nests deeper.
constexpr int kResourceLevels = 3;
// Directories may share subdirectories, so a hostile file could make the walk explode without
// ever reading out of bounds.
constexpr std::size_t kResourceEntryBudget = 1 << 20;

std::string hex(uint64_t value) {
    char text[24];
    std::snprintf(text, sizeof text, "0x%llX", static_cast<unsigned long long>(value));
    return text;
}

// rva + index * width, refusing to wrap around the 32-bit address space.
uint32_t offsetRva(uint32_t rva, uint64_t index, uint64_t width) {
    uint64_t sum = uint64_t{rva} + index * width;
    // The index is tested as well as the sum, because a huge index could wrap the 64-bit product
    // to a small number.
    if (index > std::numeric_limits<uint32_t>::max() ||
        sum > std::numeric_limits<uint32_t>::max()) {
        throw FormatError("RVA " + hex(rva) + " + " + hex(index) + " * " + hex(width) +
                          " leaves the 32-bit address space");
    }
    return static_cast<uint32_t>(sum);
}

}  // namespace

bool Section::contains(uint32_t rva) const {
    // A virtual size of 0 falls back to the raw size. A section at 0x1000 with extent 0x200 holds
    // 0x11FF but not 0x1200.
    uint32_t extent = virtualSize != 0 ? virtualSize : rawSize;
    // The lower bound is tested first, so the unsigned subtraction can't wrap.
    return rva >= virtualAddress && rva - virtualAddress < extent;
}

Image Image::load(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        throw FormatError("cannot open " + path + ": " + std::strerror(errno));
    }
    std::vector<uint8_t> bytes;
    uint8_t chunk[65536];
    std::size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
        bytes.insert(bytes.end(), chunk, chunk + got);
    }
    // The error flag has to be read before fclose, after which the stream may no longer be used.
    // fread returns 0 both at the end of the file and on an error.
    bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) {
        throw FormatError("cannot read " + path);
    }
    try {
        return Image(std::move(bytes));
    } catch (const FormatError& error) {
        // Parsing errors don't know the file's name, so it is put in front here.
        throw FormatError(path + ": " + error.what());
    }
}

Image::Image(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {
    // The size test comes first, which makes the two direct byte reads valid.
    if (bytes_.size() < kDosHeaderSize || bytes_[0] != 'M' || bytes_[1] != 'Z') {
        throw FormatError("no MZ header: not a Windows executable");
    }
    // The offset comes from the file and may be anything; u32 throws if it leads outside.
    std::size_t pe = u32(kLfanewOffset);
    if (u32(pe) != 0x00004550) {  // "PE\0\0"
        throw FormatError("no PE signature at " + hex(pe));
    }
    std::size_t coff = pe + 4;
    machine_ = u16(coff);
    uint16_t sectionCount = u16(coff + 2);
    uint16_t optionalSize = u16(coff + 16);
    characteristics_ = u16(coff + 18);

    std::size_t optional = coff + kCoffHeaderSize;
    // The size must cover the magic before the magic can tell which layout applies.
    if (optionalSize < 2) {
        throw FormatError("no optional header");
    }
    magic_ = u16(optional);
    // The two optional header layouts differ only in where the directory table starts.
    std::size_t countOffset = 0;
    if (magic_ == kMagicPe32) {
        countOffset = 92;
    } else if (magic_ == kMagicPe32Plus) {
        countOffset = 108;
    } else {
        throw FormatError("unknown optional header magic " + hex(magic_));
    }
    std::size_t directoriesOffset = countOffset + 4;
    // Past this test the fixed fields read below lie within the declared optional header.
    if (optionalSize < directoriesOffset) {
        throw FormatError("optional header of " + std::to_string(optionalSize) +
                          " bytes is too short for its directory table");
    }
    sizeOfHeaders_ = u32(optional + 60);
    uint32_t directoryCount = u32(optional + countOffset);
    // Dividing the space that is left avoids multiplying a count taken from the file. A PE32
    // header of 224 bytes leaves 128 after offset 96, enough for 16 directories.
    if (directoryCount > (optionalSize - directoriesOffset) / 8) {
        throw FormatError(std::to_string(directoryCount) +
                          " data directories do not fit in the optional header");
    }
    for (uint32_t i = 0; i < directoryCount; ++i) {
        std::size_t at = optional + directoriesOffset + 8 * std::size_t{i};
        directories_.push_back({u32(at), u32(at + 4)});
    }

    // The section table starts where the declared optional header size ends, not after the last
    // directory.
    std::size_t table = optional + optionalSize;
    for (uint16_t i = 0; i < sectionCount; ++i) {
        std::size_t at = table + kSectionHeaderSize * i;
        Section section;
        // This field is the last of the 40 header bytes, so reading it throws on a truncated
        // header before the raw pointer below is formed.
        u32(at + 36);  // the whole header is in the file before any of it is used
        const char* name = reinterpret_cast<const char*>(&bytes_[at]);
        // A name of eight characters has no terminator, so the search stops at the eighth byte.
        section.name.assign(name, std::find(name, name + 8, '\0'));
        section.virtualSize = u32(at + 8);
        section.virtualAddress = u32(at + 12);
        section.rawSize = u32(at + 16);
        section.rawOffset = u32(at + 20);
        section.characteristics = u32(at + 36);
        sections_.push_back(section);
    }
}

// A directory that the file doesn't have comes back empty. Callers take an rva or size of 0 as
// absent.
DataDirectory Image::directory(unsigned index) const {
    return index < directories_.size() ? directories_[index] : DataDirectory{};
}

// If sections overlap, the first in table order wins. The pointer refers to this Image's own list,
// so it must not outlive the Image.
const Section* Image::sectionAt(uint32_t rva) const {
    for (const Section& section : sections_) {
        if (section.contains(rva)) {
            return &section;
        }
    }
    return nullptr;
}

uint16_t Image::u16(std::size_t offset) const {
    // Comparing the offset with the size first keeps the subtraction from wrapping.
    if (offset > bytes_.size() || bytes_.size() - offset < 2) {
        throw FormatError("file of " + std::to_string(bytes_.size()) + " bytes ends before " +
                          hex(offset) + " + 2");
    }
    return static_cast<uint16_t>(bytes_[offset] | bytes_[offset + 1] << 8);
}

uint32_t Image::u32(std::size_t offset) const {
    // Each half is checked separately, so a value cut off by the end of the file still throws. The
    // low half comes first, as the format is little-endian.
    return uint32_t{u16(offset)} | uint32_t{u16(offset + 2)} << 16;
}

// Returns the file position of an RVA and sets available to the number of bytes that can be read
// from there without leaving the same section's stored data or the file.
std::size_t Image::fileOffset(uint32_t rva, std::size_t& available) const {
    std::size_t offset = 0;
    std::size_t stored = 0;
    // The headers are mapped at the start of the image unchanged, so there the RVA is the file
    // offset.
    if (rva < sizeOfHeaders_) {
        offset = rva;
        stored = sizeOfHeaders_ - rva;
    } else {
        const Section* section = sectionAt(rva);
        if (section == nullptr) {
            throw FormatError("RVA " + hex(rva) + " is in no section");
        }
        uint32_t into = rva - section->virtualAddress;
        // What lies beyond the stored data is zero-filled by the loader, not present in the file.
        uint32_t extent = section->virtualSize != 0
                              ? std::min(section->virtualSize, section->rawSize)
                              : section->rawSize;
        if (into >= extent) {
            throw FormatError("RVA " + hex(rva) + " is in the unstored tail of section " +
                              section->name);
        }
        offset = std::size_t{section->rawOffset} + into;
        stored = extent - into;
    }
    if (offset >= bytes_.size()) {
        throw FormatError("RVA " + hex(rva) + " maps to " + hex(offset) +
                          ", past the end of the file");
    }
    // A section header can claim more data than the file has, so the count is also cut at the end
    // of the file.
    available = std::min(stored, bytes_.size() - offset);
    return offset;
}

// The returned pointer refers to the Image's own buffer and is valid only as long as that is. The
// whole range must lie in one stored stretch; even a size of 0 needs an RVA that maps to the file.
const uint8_t* Image::bytesAt(uint32_t rva, uint32_t size) const {
    std::size_t available = 0;
    std::size_t offset = fileOffset(rva, available);
    if (available < size) {
        throw FormatError(hex(size) + " bytes at RVA " + hex(rva) + " run past the stored data");
    }
    return bytes_.data() + offset;
}

// For callers that need the bytes to outlive the Image.
std::vector<uint8_t> Image::copyAt(uint32_t rva, uint32_t size) const {
    const uint8_t* data = bytesAt(rva, size);
    return std::vector<uint8_t>(data, data + size);
}

uint16_t Image::u16At(uint32_t rva) const {
    const uint8_t* data = bytesAt(rva, 2);
    return static_cast<uint16_t>(data[0] | data[1] << 8);
}

uint32_t Image::u32At(uint32_t rva) const {
    const uint8_t* data = bytesAt(rva, 4);
    // Each byte is widened before the shift, as a high byte moved up by 24 would not fit in a
    // signed int.
    return uint32_t{data[0]} | uint32_t{data[1]} << 8 | uint32_t{data[2]} << 16 |
           uint32_t{data[3]} << 24;
}

std::string Image::stringAt(uint32_t rva) const {
    std::size_t available = 0;
    std::size_t offset = fileOffset(rva, available);
    const uint8_t* begin = bytes_.data() + offset;
    // The search is limited to the stored stretch, so a missing terminator throws instead of
    // running into the next section's bytes.
    const uint8_t* end = std::find(begin, begin + available, 0);
    if (end == begin + available) {
        throw FormatError("string at RVA " + hex(rva) + " is not terminated");
    }
    return std::string(begin, end);
}

// Lists the exports that have a name; functions reachable by ordinal alone are left out. An absent
// directory gives an empty list.
std::vector<Export> Image::exports() const {
    DataDirectory dir = directory(kExportDirectory);
    if (dir.rva == 0 || dir.size == 0) {
        return {};
    }
    uint32_t ordinalBase = u32At(offsetRva(dir.rva, 16, 1));
    uint32_t functionCount = u32At(offsetRva(dir.rva, 20, 1));
    uint32_t nameCount = u32At(offsetRva(dir.rva, 24, 1));
    uint32_t functions = u32At(offsetRva(dir.rva, 28, 1));
    uint32_t names = u32At(offsetRva(dir.rva, 32, 1));
    uint32_t ordinals = u32At(offsetRva(dir.rva, 36, 1));
    // Both tables are in the file in full before a single entry is believed.
    if (nameCount > 0) {
        bytesAt(names, offsetRva(0, nameCount, 4));
        bytesAt(ordinals, offsetRva(0, nameCount, 2));
    }

    std::vector<Export> out;
    for (uint32_t i = 0; i < nameCount; ++i) {
        Export entry;
        entry.name = stringAt(u32At(offsetRva(names, i, 4)));
        // The names and ordinals tables run in parallel: entry i of the second gives the function
        // table index for name i.
        uint16_t index = u16At(offsetRva(ordinals, i, 2));
        if (index >= functionCount) {
            throw FormatError("export " + entry.name + " names function " + std::to_string(index) +
                              " of " + std::to_string(functionCount));
        }
        // The stored number is an index from 0, and the public ordinal adds the base. With a base
        // of 1, index 0 is ordinal 1.
        entry.ordinal = ordinalBase + index;
        entry.rva = u32At(offsetRva(functions, index, 4));
        // An address inside the export directory itself is not code but the text naming another
        // DLL's function. For a directory at 0x5000 of size 0x100, 0x5080 is forwarded and 0x5100
        // is not.
        entry.forwarded = entry.rva >= dir.rva && entry.rva - dir.rva < dir.size;
        out.push_back(entry);
    }
    return out;
}

// Returns the RVAs of the descriptors, so that callers can read the fields they need from each.
std::vector<uint32_t> Image::importDescriptors() const {
    DataDirectory dir = directory(kImportDirectory);
    if (dir.rva == 0 || dir.size == 0) {
        return {};
    }
    constexpr uint32_t kDescriptorSize = 20;
    std::vector<uint32_t> out;
    // The table ends with an all-zero descriptor; reading past the section throws first.
    for (uint32_t i = 0;; ++i) {
        uint32_t descriptor = offsetRva(dir.rva, i, kDescriptorSize);
        const uint8_t* raw = bytesAt(descriptor, kDescriptorSize);
        if (std::all_of(raw, raw + kDescriptorSize, [](uint8_t byte) { return byte == 0; })) {
            break;
        }
        out.push_back(descriptor);
    }
    return out;
}

std::string Image::importDescriptorDll(uint32_t descriptor) const {
    return stringAt(u32At(offsetRva(descriptor, 12, 1)));
}

std::vector<std::string> Image::importedDlls() const {
    std::vector<std::string> out;
    for (uint32_t descriptor : importDescriptors()) {
        out.push_back(importDescriptorDll(descriptor));
    }
    return out;
}

// Matches the DLL name without regard to case. Functions imported by name are listed by name,
// those imported by number as "#" and the ordinal.
std::vector<std::string> Image::importsFrom(const std::string& dll) const {
    constexpr uint32_t kOrdinalFlag = 0x80000000u;
    constexpr std::size_t kMostImports = 4096;
    auto lower = [](std::string text) {
        for (char& c : text) {
            // tolower is undefined for negative values other than EOF, which a plain char above
            // 0x7F may be, hence the cast to unsigned char.
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
        return text;
    };
    std::vector<std::string> out;
    // The walk goes on after a match, so a DLL with several descriptors has all its imports
    // collected.
    for (uint32_t descriptor : importDescriptors()) {
        if (lower(importDescriptorDll(descriptor)) != lower(dll)) {
            continue;
        }
        // The lookup table (or, without one, the address table as the file stores it).
        uint32_t lookup = u32At(descriptor);
        if (lookup == 0) {
            lookup = u32At(offsetRva(descriptor, 16, 1));
        }
        for (uint32_t entry = 0;; ++entry) {
            uint32_t thunk = u32At(offsetRva(lookup, entry, 4));
            if (thunk == 0) {
                break;
            }
            // Tested before adding, so exactly 4096 imports pass and the next one throws. The
            // limit covers all matching descriptors together.
            if (out.size() == kMostImports) {
                throw FormatError("more than " + std::to_string(kMostImports) + " imports from " +
                                  dll);
            }
            // With the top bit set the low 16 bits are the ordinal: 0x80000011 gives "#17".
            // Otherwise the value is the RVA of a hint followed by the name.
            out.push_back((thunk & kOrdinalFlag) != 0
                              ? "#" + std::to_string(thunk & 0xFFFFu)
                              : stringAt(offsetRva(thunk, 2, 1)));  // after the 16-bit hint
        }
    }
    return out;
}

// Walks one directory and recurses into its subdirectories. path is shared by all levels: each
// level fills its own key, so at a leaf it holds type, name and language, and a copy is stored.
// Directory offsets count from root, not from the current directory.
void Image::collectResources(uint32_t root, uint32_t directoryOffset, int level, Resource& path,
                             std::vector<Resource>& out, std::size_t& visited) const {
    static_assert(kResourceLevels == 3, "the path below has three keys");
    ResourceKey* keys[kResourceLevels] = {&path.type, &path.name, &path.language};
    uint32_t at = offsetRva(root, directoryOffset, 1);
    // Entries with names and entries with numbers have separate counts but sit in one table. The
    // sum is taken in 32 bits, as two 16-bit counts can exceed 65535.
    uint32_t entryCount = uint32_t{u16At(offsetRva(at, 12, 1))} + u16At(offsetRva(at, 14, 1));
    if (entryCount > 0) {
        // Checks that the whole table is stored before its first entry is used.
        bytesAt(offsetRva(at, 16, 1), offsetRva(0, entryCount, 8));
    }

    for (uint32_t e = 0; e < entryCount; ++e) {
        // visited is shared by the whole recursion, so it bounds the total work and not the size
        // of one directory.
        if (++visited > kResourceEntryBudget) {
            throw FormatError("resource directory has more than " +
                              std::to_string(kResourceEntryBudget) + " entries");
        }
        uint32_t entry = offsetRva(at, 16 + std::size_t{e} * 8, 1);
        uint32_t nameField = u32At(entry);
        uint32_t target = u32At(offsetRva(entry, 4, 1));

        ResourceKey& key = *keys[level];
        // Clears what the previous entry on this level left, or a numeric key could keep an
        // earlier name.
        key = ResourceKey{};
        if ((nameField & kHighBit) != 0) {
            uint32_t text = offsetRva(root, nameField & ~kHighBit, 1);
            // The length counts 16-bit units, not bytes, and the text has no terminator: a length
            // of 5 means 10 bytes.
            uint16_t length = u16At(text);
            const uint8_t* units = bytesAt(offsetRva(text, 2, 1), offsetRva(0, length, 2));
            key.named = true;
            for (std::size_t i = 0; i < length; ++i) {
                key.name.push_back(static_cast<char16_t>(units[2 * i] | units[2 * i + 1] << 8));
            }
        } else {
            key.id = nameField;
        }

        if ((target & kHighBit) != 0) {
            // Subdirectories are allowed at levels 0 and 1 only. This keeps the keys index in
            // range and ends the recursion even when a directory points back to itself.
            if (level + 1 >= kResourceLevels) {
                throw FormatError("resource directory nests deeper than type, name, language");
            }
            collectResources(root, target & ~kHighBit, level + 1, path, out, visited);
        } else {
            // Data is accepted at the language level only, since a leaf higher up would store keys
            // left over from an earlier branch.
            if (level + 1 != kResourceLevels) {
                throw FormatError("resource data at directory level " + std::to_string(level));
            }
            uint32_t data = offsetRva(root, target, 1);
            // The data entry is found by an offset from root, but the address it holds is an RVA
            // of the image and is used as it stands.
            path.dataRva = u32At(data);
            path.size = u32At(offsetRva(data, 4, 1));
            out.push_back(path);
        }
    }
}

std::vector<Resource> Image::resources() const {
    DataDirectory dir = directory(kResourceDirectory);
    if (dir.rva == 0 || dir.size == 0) {
        return {};
    }
    std::vector<Resource> out;
    Resource path;
    // Starts at 0 for each call, so the entry limit applies to one walk.
    std::size_t visited = 0;
    collectResources(dir.rva, 0, 0, path, out, visited);
    return out;
}

// Finds resources whose three keys are numbers equal to those asked for; a key given as text does
// not match. Each call walks the whole tree again, and no match gives an empty list.
std::vector<Resource> Image::findResources(uint32_t type, uint32_t name, uint32_t language) const {
    std::vector<Resource> all = resources();
    std::vector<Resource> out;
    for (const Resource& resource : all) {
        const ResourceKey* keys[] = {&resource.type, &resource.name, &resource.language};
        const uint32_t wanted[] = {type, name, language};
        bool match = true;
        for (int i = 0; i < kResourceLevels; ++i) {
            match = match && !keys[i]->named && keys[i]->id == wanted[i];
        }
        if (match) {
            out.push_back(resource);
        }
    }
    return out;
}

}  // namespace pe
