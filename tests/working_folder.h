// A fresh simulator working folder with an empty state folder in it, entered for the test's
// length and removed afterwards. The folder is made anew by mkdtemp, so the test never enters (nor
// removes) a folder that it didn't make.
#pragma once

#include <stdlib.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <system_error>

class WorkingFolder {
  public:
    explicit WorkingFolder(const std::string& prefix)
        : previous_(std::filesystem::current_path()), folder_(freshFolder(prefix)) {
        std::filesystem::create_directories(folder_ / "Vornal" / "TK247");
        std::filesystem::current_path(folder_);
    }

    ~WorkingFolder() {
        std::error_code ignored;
        std::filesystem::current_path(previous_, ignored);
        std::filesystem::remove_all(folder_, ignored);
    }

    WorkingFolder(const WorkingFolder&) = delete;
    WorkingFolder& operator=(const WorkingFolder&) = delete;

  private:
    static std::filesystem::path freshFolder(const std::string& prefix) {
        std::string pattern =
            (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
        if (mkdtemp(pattern.data()) == nullptr) {
            throw std::filesystem::filesystem_error(
                "can't make a working folder", pattern,
                std::error_code(errno, std::generic_category()));
        }
        return pattern;
    }

    std::filesystem::path previous_;
    std::filesystem::path folder_;
};
