// The ordered record of everything the module asked of the host.
//
// A run may last for billions of calls, so the trace hands each entry to a sink as it is made
// and keeps the entries themselves only when asked to; what it always keeps is how many calls of
// each service were made since its counts were last reset.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "host/number_text.h"
#include "host/quoted_text.h"

struct TraceEntry {
    std::string service;
    std::vector<std::string> args;
    std::string result;  // empty for services that return nothing
    std::string note;    // what the arguments stand for, for a reader of the trace
};

std::string formatTraceEntry(const TraceEntry& entry);

class Trace {
  public:
    using Sink = std::function<void(const TraceEntry&)>;

    void add(TraceEntry entry);

    // Every entry goes to the sink as it is made (none: no sink).
    void setSink(Sink sink) { sink_ = std::move(sink); }
    // Whether entries are kept for `entries()` (they are, until switched off).
    void keepEntries(bool keep);

    // The kept entries; `size()` is how many, a position for `calls(service, from)`.
    const std::vector<TraceEntry>& entries() const { return entries_; }
    std::size_t size() const { return entries_.size(); }
    // The kept entries from `from` on whose service is `service`.
    std::vector<TraceEntry> calls(const std::string& service, std::size_t from = 0) const;

    // Calls of `service`, and of all services, since the counts were last reset.
    uint64_t count(const std::string& service) const;
    uint64_t countAll() const { return countAll_; }
    void resetCounts();

  private:
    Sink sink_;
    bool keep_ = true;
    std::vector<TraceEntry> entries_;
    std::map<std::string, uint64_t, std::less<>> counts_;
    uint64_t countAll_ = 0;
};
