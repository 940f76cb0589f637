/*
 * Counts each entry by service, passes it to the sink and stores it while keeping is on. Counting
 * doesn't depend on the other two, so counts stay right when nothing is stored.
 */
#include "host/trace.h"

#include <utility>

// Empty parts are left out: service f with arguments 1 and 2, result 3 and note n gives "f(1, 2)
// -> 3  [n]".
std::string formatTraceEntry(const TraceEntry& entry) {
    std::string line = entry.service + "(";
    for (std::size_t i = 0; i < entry.args.size(); ++i) {
        if (i > 0) {
            line += ", ";
        }
        line += entry.args[i];
    }
    line += ")";
    if (!entry.result.empty()) {
        line += " -> " + entry.result;
    }
    if (!entry.note.empty()) {
        line += "  [" + entry.note + "]";
    }
    return line;
}

void Trace::add(TraceEntry entry) {
    ++countAll_;
    auto counted = counts_.find(entry.service);
    if (counted == counts_.end()) {
        counts_.emplace(entry.service, 1);
    } else {
        ++counted->second;
    }
    if (sink_) {
        // The sink must see the entry before it is moved into the store below.
        sink_(entry);
    }
    if (keep_) {
        entries_.push_back(std::move(entry));
    }
}

void Trace::keepEntries(bool keep) {
    keep_ = keep;
    if (!keep_) {
        // Swapping with an empty vector releases the memory, which clear() would hold on to.
        std::vector<TraceEntry>().swap(entries_);
    }
}

uint64_t Trace::count(const std::string& service) const {
    auto counted = counts_.find(service);
    return counted == counts_.end() ? 0 : counted->second;
}

void Trace::resetCounts() {
    // The names stay: a run asks for the same few services over and over.
    for (auto& counted : counts_) {
        counted.second = 0;
    }
    countAll_ = 0;
}

std::vector<TraceEntry> Trace::calls(const std::string& service, std::size_t from) const {
    std::vector<TraceEntry> found;
    // A start at or past the end finds nothing.
    for (std::size_t i = from; i < entries_.size(); ++i) {
        if (entries_[i].service == service) {
            found.push_back(entries_[i]);
        }
    }
    return found;
}
