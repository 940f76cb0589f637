// Which module file a program of the stand-in loads: the one its command line names, or by default
// the module beside the program.
#pragma once

#include <string>

// The module file's name on this machine.
extern const char kModuleFile[];

// `named` made absolute, or the module beside `program` (its argv[0]) when nothing is named.
std::string modulePathToLoad(const std::string& named, const char* program);
