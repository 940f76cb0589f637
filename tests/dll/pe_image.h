// A reader of the PE32 image the cross build produces, so that the native tests can look at the
// real DLL's headers, exports, imports and resources without the Windows loader. Every read is
// checked against the file's size and the section it falls in; a malformed or truncated image
// raises pe::FormatError naming what could not be read, never reads out of bounds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace pe {

class FormatError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The values the tests compare against, named as the format names them.
constexpr uint16_t kMachineI386 = 0x014C;
constexpr uint16_t kMagicPe32 = 0x010B;
constexpr uint16_t kMagicPe32Plus = 0x020B;
constexpr uint16_t kFileDll = 0x2000;
constexpr uint32_t kSectionExecute = 0x20000000;

enum DirectoryIndex : unsigned {
    kExportDirectory = 0,
    kImportDirectory = 1,
    kResourceDirectory = 2,
    kBoundImportDirectory = 11,
    kDelayImportDirectory = 13,
};

struct Section {
    std::string name;
    uint32_t virtualAddress = 0;
    uint32_t virtualSize = 0;
    uint32_t rawOffset = 0;
    uint32_t rawSize = 0;
    uint32_t characteristics = 0;

    bool executable() const { return (characteristics & kSectionExecute) != 0; }
    bool contains(uint32_t rva) const;
};

struct DataDirectory {
    uint32_t rva = 0;
    uint32_t size = 0;
};

struct Export {
    std::string name;
    uint32_t ordinal = 0;  // with the directory's ordinal base added
    uint32_t rva = 0;
    bool forwarded = false;  // rva then points at a "DLL.name" string, not at code or data
};

// One level of a resource's path: a numeric id, or a name when `named` is set.
struct ResourceKey {
    bool named = false;
    uint32_t id = 0;
    std::u16string name;
};

struct Resource {
    ResourceKey type;
    ResourceKey name;
    ResourceKey language;
    uint32_t dataRva = 0;
    uint32_t size = 0;
};

class Image {
  public:
    // Reads and parses the headers and section table; throws FormatError, also when the file
    // cannot be read.
    static Image load(const std::string& path);
    explicit Image(std::vector<uint8_t> bytes);

    uint16_t machine() const { return machine_; }
    uint16_t characteristics() const { return characteristics_; }
    uint16_t magic() const { return magic_; }
    bool isDll() const { return (characteristics_ & kFileDll) != 0; }

    const std::vector<Section>& sections() const { return sections_; }
    // A directory the optional header does not have reads as empty.
    DataDirectory directory(unsigned index) const;
    // The section whose virtual extent holds rva, or nullptr.
    const Section* sectionAt(uint32_t rva) const;

    // The file bytes behind [rva, rva + size); throws unless all of them are stored in the file.
    const uint8_t* bytesAt(uint32_t rva, uint32_t size) const;
    std::vector<uint8_t> copyAt(uint32_t rva, uint32_t size) const;
    // A NUL-terminated string at rva, which must end inside the same stored extent.
    std::string stringAt(uint32_t rva) const;

    std::vector<Export> exports() const;
    std::vector<std::string> importedDlls() const;
    // What the image imports from the named DLL (compared without regard to case): each function
    // by its name, or "#N" for one imported by ordinal N.
    std::vector<std::string> importsFrom(const std::string& dll) const;
    std::vector<Resource> resources() const;
    // Every resource stored under exactly these three ids, in directory order.
    std::vector<Resource> findResources(uint32_t type, uint32_t name, uint32_t language) const;

  private:
    uint16_t u16(std::size_t offset) const;
    uint32_t u32(std::size_t offset) const;
    uint16_t u16At(uint32_t rva) const;
    uint32_t u32At(uint32_t rva) const;
    // The RVA of each import descriptor, in table order, and the name of the DLL one names.
    std::vector<uint32_t> importDescriptors() const;
    std::string importDescriptorDll(uint32_t descriptor) const;
    // The file offset of rva and how many stored bytes follow it in its section (or the headers).
    std::size_t fileOffset(uint32_t rva, std::size_t& available) const;
    void collectResources(uint32_t root, uint32_t directoryOffset, int level, Resource& path,
                          std::vector<Resource>& out, std::size_t& visited) const;

    std::vector<uint8_t> bytes_;
    uint16_t machine_ = 0;
    uint16_t characteristics_ = 0;
    uint16_t magic_ = 0;
    uint32_t sizeOfHeaders_ = 0;
    std::vector<DataDirectory> directories_;
    std::vector<Section> sections_;
};

}  // namespace pe
