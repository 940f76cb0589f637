// Windows' reader of profile (ini) files, as the module reads its settings file: kernel32's own
// on Windows; natively the stand-in host's, with the same contract.
//
// The value of `key` in `[section]` of `fileName`, both names matched without regard to case and
// the value stripped of the blanks around it, or `defaultValue` (without its trailing spaces) when
// the file, the section or the key is missing; copied into `returned`, cut to `size` - 1
// characters and zero-terminated. The result is the number of characters copied, the zero not
// counted.
#pragma once

#include <cstdint>

#include "platform/abi.h"

extern "C" uint32_t QN_STDCALL GetPrivateProfileStringA(const char* section, const char* key,
                                                        const char* defaultValue, char* returned,
                                                        uint32_t size, const char* fileName);
