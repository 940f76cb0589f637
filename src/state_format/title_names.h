// Which aircraft titles can name a state file. The file is named after the title on Windows, the
// simulator's system, whose rules for a file's name hold on every build, so that a title gives a
// state file on both builds or on neither.
#pragma once

#include <cstddef>

// False when the title, followed by the state file's extension, names no file on Windows:
// - it holds a character that Windows forbids in a name (< > : " / \ | ? * and the control
//   characters 1 to 31), among them every separator that would lead out of the state folder;
// - or the part before its first dot, spaces at its end ignored, is one of Windows' device names,
//   in any case: CON, PRN, AUX, NUL, CONIN$, CONOUT$, COM or LPT with a digit (1 to 9, or the
//   superscripts 1, 2 and 3 of Windows-1252, the code page the title comes in). Windows opens the
//   device for it, whatever the folder and the extension: a serial line's read waits for it.
//   There is no port 0: COM0 and LPT0 are files on Windows (and under Wine).
// So "AUX", "aux.Heli", "COM1 " and "a?b" name no file; "Console", "COM10", "COM0", "lpt0.Heli",
// "x.CON", " CON" and "TK-247 v1.2" do.
bool titleNamesAFile(const char* title);

// True when Windows takes the file name (a last name of a path, without its folders) for one of
// the devices above, by the same rule: opening it opens the device, not a file.
bool nameIsADevice(const char* name);

// Which of those rules refuses the title, for whoever has to say why a title gives no state file.
enum class TitleRefusal : unsigned char {
    None,                // the title names a file
    ForbiddenCharacter,  // it holds a character that Windows forbids in a name
    DeviceName,          // the part before its first dot names one of Windows' devices
};
struct TitleRule {
    TitleRefusal refusal;
    // ForbiddenCharacter: the place of the first such character; DeviceName: the length of the
    // device's name at the title's start (its trailing spaces not counted); None: 0.
    std::size_t extent;
};
TitleRule titleRule(const char* title);
