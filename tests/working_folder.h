// A fresh simulator working folder with an empty state folder in it, entered for the test's
// length and removed afterwards.
#pragma once

#include <filesystem>
#include <random>
#include <string>

class WorkingFolder {
  public:
    explicit WorkingFolder(const std::string& prefix)
        : previous_(std::filesystem::current_path()),
          folder_(std::filesystem::temp_directory_path() /
                  (prefix + "-" + std::to_string(std::random_device{}()))) {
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
    std::filesystem::path previous_;
    std::filesystem::path folder_;
};
