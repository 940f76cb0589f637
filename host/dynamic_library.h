// Loading a module file and finding its exported symbols, as the simulator's loader does.
#pragma once

#include <string>

class DynamicLibrary {
  public:
    // Null handle and a message in `error` when the file can't be loaded.
    static DynamicLibrary open(const std::string& path, std::string& error);
    DynamicLibrary() = default;
    DynamicLibrary(DynamicLibrary&& other) noexcept;
    DynamicLibrary& operator=(DynamicLibrary&& other) noexcept;
    DynamicLibrary(const DynamicLibrary&) = delete;
    DynamicLibrary& operator=(const DynamicLibrary&) = delete;
    ~DynamicLibrary();

    bool isOpen() const { return handle_ != nullptr; }
    void* symbol(const char* name) const;
    void* handle() const { return handle_; }
    void close();

  private:
    void* handle_ = nullptr;
};
