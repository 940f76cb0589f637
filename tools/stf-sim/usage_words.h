// What a line's number of words says against its command's usage: the word that is missing, or
// the first one too many.
#pragma once

#include <string>
#include <vector>

// For a usage text such as "usage: key EVENT [VALUE]" (forms apart by " | ", a [bracketed] part
// optional, a WORD... any number of words): "" if the line's count fits some form, or can't be
// told from the text; else what is wrong, naming the word.
std::string wordCountProblem(const std::vector<std::string>& words, const std::string& usage);
