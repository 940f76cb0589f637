// The ordered record of everything the module asked of the host.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "host/number_text.h"

struct TraceEntry {
    std::string service;
    std::vector<std::string> args;
    std::string result;  // empty for services that return nothing
    std::string note;    // what the arguments stand for, for a reader of the trace
};

std::string formatTraceEntry(const TraceEntry& entry);

class Trace {
  public:
    void add(TraceEntry entry) { entries_.push_back(std::move(entry)); }
    const std::vector<TraceEntry>& entries() const { return entries_; }
    std::size_t size() const { return entries_.size(); }

    // The entries from `from` on whose service is `service`.
    std::vector<TraceEntry> calls(const std::string& service, std::size_t from = 0) const;

  private:
    std::vector<TraceEntry> entries_;
};

std::string quoted(const std::string& text);
