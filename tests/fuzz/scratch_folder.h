// The fuzz targets' scratch folder: one per process, in the temporary directory, entered for the
// whole run and emptied before each input, so that no input sees what an earlier one left and
// nothing is written anywhere else.
#pragma once

#include <filesystem>
#include <string>

class ScratchFolder {
  public:
    // Makes `TMPDIR/qn-fuzz-PREFIX-PID` with the simulator's state folder in it, and enters it.
    explicit ScratchFolder(const std::string& prefix);
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }

    // Everything in the folder removed, the state folder made again, and the folder entered.
    void empty();

  private:
    std::filesystem::path previous_;
    std::filesystem::path path_;
};
