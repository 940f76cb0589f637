// The stand-in simulator's answer to a module that breaks a rule of its panel system: the run
// ends at once with the rule named, as the real simulator would not carry on either.
#pragma once

#include <string>

// Ends the run: the module did something the simulator's panel system does not allow.
[[noreturn]] void hostFatal(const std::string& message);
