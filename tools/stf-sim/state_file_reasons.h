// Why the module finds no state file to use for an aircraft: the title names none (there is no
// title, Windows refuses it as a name, or it makes the path too long), or the working folder has
// no state folder for one to lie in.
#pragma once

#include <optional>
#include <string>

// The reason in words, naming the rule that refuses the title; empty when a state file for the
// title can lie in the working folder. Looked up as the module's relative path is, in the
// process's working folder.
std::string whyNoStateFile(const std::optional<std::string>& title);
