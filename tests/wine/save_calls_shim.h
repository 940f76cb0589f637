// Forced into the test copy of the state file's code that save_calls.exe is built with (-include):
// <windows.h> first, then each kernel32 file function that code calls named over to its recorded
// twin (save_calls_recorder.cpp), which notes the call and passes it on, or fails it. mingw calls
// kernel32 through import pointers, which no linker wrap reaches; a name made over before the
// code is compiled does. The module's own build never sees this header.
#pragma once

#include <windows.h>

HANDLE recordedCreateFileA(LPCSTR path, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security,
                           DWORD disposition, DWORD flags, HANDLE pattern);
BOOL recordedWriteFile(HANDLE file, LPCVOID bytes, DWORD size, LPDWORD written, LPOVERLAPPED at);
BOOL recordedReadFile(HANDLE file, LPVOID bytes, DWORD size, LPDWORD got, LPOVERLAPPED at);
BOOL recordedFlushFileBuffers(HANDLE file);
BOOL recordedCloseHandle(HANDLE handle);
BOOL recordedMoveFileExA(LPCSTR from, LPCSTR to, DWORD flags);
BOOL recordedDeleteFileA(LPCSTR path);
DWORD recordedGetFileAttributesA(LPCSTR path);
BOOL recordedGetFileAttributesExA(LPCSTR path, GET_FILEEX_INFO_LEVELS level, LPVOID data);
DWORD recordedGetFileType(HANDLE file);
BOOL recordedGetFileSizeEx(HANDLE file, PLARGE_INTEGER size);
BOOL recordedSetEndOfFile(HANDLE file);
BOOL recordedLockFileEx(HANDLE file, DWORD flags, DWORD reserved, DWORD low, DWORD high,
                        LPOVERLAPPED at);
BOOL recordedGetFileInformationByHandle(HANDLE file, LPBY_HANDLE_FILE_INFORMATION information);

// The recorder itself calls the real ones.
#if !defined(QN_SAVE_CALLS_RECORDER)
#define CreateFileA recordedCreateFileA
#define WriteFile recordedWriteFile
#define ReadFile recordedReadFile
#define FlushFileBuffers recordedFlushFileBuffers
#define CloseHandle recordedCloseHandle
#define MoveFileExA recordedMoveFileExA
#define DeleteFileA recordedDeleteFileA
#define GetFileAttributesA recordedGetFileAttributesA
#define GetFileAttributesExA recordedGetFileAttributesExA
#define GetFileType recordedGetFileType
#define GetFileSizeEx recordedGetFileSizeEx
#define SetEndOfFile recordedSetEndOfFile
#define LockFileEx recordedLockFileEx
#define GetFileInformationByHandle recordedGetFileInformationByHandle
#endif
