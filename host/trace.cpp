#include "host/trace.h"

#include <cstdio>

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

std::vector<TraceEntry> Trace::calls(const std::string& service, std::size_t from) const {
    std::vector<TraceEntry> found;
    for (std::size_t i = from; i < entries_.size(); ++i) {
        if (entries_[i].service == service) {
            found.push_back(entries_[i]);
        }
    }
    return found;
}

std::string quoted(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20 || byte >= 0x7F) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
            out += escaped;
        } else {
            out += c;
        }
    }
    return out + "\"";
}
