// What a mistyped word was meant to be: the known word nearest to it, for the message that
// refuses it.
#pragma once

#include <string>
#include <vector>

// The known word within two edits (a letter added, dropped, changed or two swapped) of `word`,
// and nearer than any other; empty when none is that near.
std::string nearestWord(const std::string& word, const std::vector<std::string>& known);

// The known word fewest edits away from `word`, however many, the first of them on a tie; empty
// only when nothing is known. For saying what was used in place of a word, not what was meant.
std::string closestWord(const std::string& word, const std::vector<std::string>& known);

// The message for the first option on the command line (a word from argv[1] on that starts with
// `-`, up to a `--`) that isn't one of `known`: it names the word and the nearest known option,
// or lists them all. Empty when every option is known.
std::string unknownOptionMessage(int argc, char** argv, const std::vector<std::string>& known);

// "a, b and c".
std::string listed(const std::vector<std::string>& words);
