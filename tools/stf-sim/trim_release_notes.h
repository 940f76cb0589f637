// The settings file's values for the trim-release button as the module can't use them as they
// stand: cut to the three characters it keeps, or no number.
#pragma once

#include <string>
#include <vector>

// One note for each of device and button whose value the module's reading cut short or that is
// no number, naming the input `definition` the module then bound the button by (as it passed it).
// The file is read as the module reads it, by the same reader, once with the module's buffer and
// once with room for the whole value.
std::vector<std::string> trimReleaseNotes(const std::string& definition);
