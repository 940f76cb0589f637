// Names for the addresses the trace shows (gauge elements, key event handlers, their data), so
// that a trace reads the same on every run whatever the loader's addresses were.
#pragma once

#include <map>
#include <string>
#include <utility>

class AddressLabels {
  public:
    void label(const void* address, std::string name) { labels_[address] = std::move(name); }
    bool labelled(const void* address) const { return labels_.count(address) != 0; }
    // The address's name, "null", or the address itself when it has no name.
    std::string text(const void* address) const;

  private:
    std::map<const void*, std::string> labels_;
};
