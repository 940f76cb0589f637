// A profile file's text as Windows' reader takes it: whatever the file's encoding, the reader
// works on UTF-16 units, and its ANSI face hands back Windows-1252 bytes. Every rule here was
// measured on Wine 8's kernel32, the reference this stand-in follows.
#pragma once

#include <string>

// What the stand-in's rooms share stays out of the library's exports: it shows only kernel32's
// reader.
#define QN_PROFILE_INTERNAL [[gnu::visibility("hidden")]]

namespace QN_PROFILE_INTERNAL profile_stand_in {

// The file's bytes as text: UTF-8 after the UTF-8 byte-order mark, UTF-16 in either byte order
// after its own mark, Windows-1252 otherwise. UTF-8 that is not well formed reads as U+FFFD
// (�), one for each lead byte with what it wrongly led; a sequence that the end of the file cuts
// short takes the rest of the file with it, as one U+FFFD. A UTF-16 file of an odd length ends in
// half a unit, which Windows reads together with whatever byte lies past its buffer: here it is
// read as the unit of that byte alone.
std::u16string profileText(const std::string& bytes);

// Windows-1252 text, one unit a byte; its five unassigned bytes stand for the C1 controls of the
// same numbers, as Windows decodes them.
std::u16string fromWindows1252(const std::string& ansi);

// One byte a unit: the code page's own byte, else the character Windows takes as the closest it
// has (U+0100 Ā as A, U+2003 as a space), else '?'.
std::string toWindows1252(const std::u16string& units);

// The closest byte of the code page for a unit it has no byte of, or 0 when there is none.
char bestFitByte(char16_t unit);

}  // namespace profile_stand_in
