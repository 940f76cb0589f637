// The Windows build's one-step replace, and the in-place write it falls back to, against what
// Windows puts in its way: another writer's turn at the file, leftovers of killed saves in any
// slot, a state file held open by a reader (for good, or for a moment), the read-only mark, a
// reader or another writer at the file over and over, no folder, a device, a process without
// standard input, a path too long; and the save's read of the file. One line per case, with what
// the writer was told.
//
//   replace_check [--wrong-expectation]
//
// --wrong-expectation makes one expected outcome wrong, so the check must fail.
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "../writer_wait.h"
#include "own_folder.h"
#include "replace_check_others.h"
#include "replace_check_support.h"
#include "state_format/file_replace.h"
#include "state_format/temporary_names.h"

int main(int argc, char** argv) {
    wrongExpectation = argc > 1 && std::strcmp(argv[1], "--wrong-expectation") == 0;
    char work[64];
    if (!makeFolderOfItsOwn("replace-check", work) || SetCurrentDirectoryA(work) == 0) {
        return 1;
    }
    const std::string file = "Case.qnst";

    fresh();
    writeAll(kTarget, kOld);
    check("plain", replace(), {true, {file}, "in one step", "None 0, then None 0, there"});

    fresh();
    check("no file yet", replace(), {true, {file}});

    // A killed save's leftover in the first slot goes, and the slot is taken; a longer file in a
    // slot is no leftover and stays.
    fresh();
    writeAll(kTarget, kOld);
    writeAll(slotPath(0), pattern(0x70, 40));
    check("a leftover in the first slot", replace(), {true, {file}});
    fresh();
    writeAll(kTarget, kOld);
    writeAll(slotPath(0), pattern(0x70, 80));
    check("a whole record left in the first slot", replace(), {true, {file}});
    fresh();
    writeAll(kTarget, kOld);
    writeAll(slotPath(0), pattern(0x70, 81));
    check("more than a record in the first slot", replace(), {true, {file, "~Case.qn0"}});
    // A folder in the first slot is no leftover either: it takes the slot, and the next is used.
    fresh();
    writeAll(kTarget, kOld);
    CreateDirectoryA(slotPath(0).c_str(), nullptr);
    bool besideAFolder = replace();
    RemoveDirectoryA(slotPath(0).c_str());
    check("a folder in the first slot", besideAFolder, {true, {file}, "in one step"});

    // A leftover that somebody has open (sharing its deletion, as every reader here does) goes
    // once they let go of it; one being deleted takes its slot until it is gone.
    fresh();
    writeAll(kTarget, kOld);
    writeAll(slotPath(0), pattern(0x70, 40));
    HANDLE viewer = CreateFileA(slotPath(0).c_str(), GENERIC_READ,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    bool replacedBesideIt = replace();
    CloseHandle(viewer);
    check("a leftover somebody has open", replacedBesideIt, {true, {file}});
    fresh();
    writeAll(kTarget, kOld);
    writeAll(slotPath(0), pattern(0x70, 40));
    viewer = CreateFileA(slotPath(0).c_str(), GENERIC_READ,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    DeleteFileA(slotPath(0).c_str());
    bool replaced = replace();
    CloseHandle(viewer);
    check("a slot whose file is being deleted", replaced, {true, {file}});

    // Within a turn every slot's file no longer than a record is a leftover: leftovers in every
    // slot all go, and the file is replaced in one step.
    fresh();
    writeAll(kTarget, kOld);
    for (unsigned slot = 0; slot < kTemporarySlots; ++slot) {
        writeAll(slotPath(slot), pattern(0x70, slot % 2 == 0 ? 0 : 80));
    }
    check("leftovers in every slot", replace(), {true, {file}, "in one step"});

    // Every slot taken by a file that is no leftover (longer than a record): nowhere to write.
    // One slot free again: the save takes it.
    fresh();
    writeAll(kTarget, kOld);
    std::vector<std::string> all = {file};
    for (unsigned slot = 0; slot < kTemporarySlots; ++slot) {
        writeAll(slotPath(slot), pattern(0x70, 81));
        all.push_back(slotPath(slot).substr(sizeof kFolder));
    }
    check("every slot taken by a file that is no leftover", replace(),
          {true, all, "in place", "SlotsBusy 0, then None 0, there"});
    DeleteFileA(slotPath(kTemporarySlots - 1).c_str());
    all.pop_back();
    check("every slot but the last taken", replace(), {true, all, "in one step"});

    // Another writer's turn at the file: its lock file locked, as a writer at work holds it. The
    // write waits its bound, then gives up and writes nothing; once the turn ends it goes through.
    fresh();
    writeAll(kTarget, kOld);
    HANDLE otherTurn = holdTheTurn();
    writeAll(slotPath(0), pattern(0x70, 40));
    double waited = millisecondsOf([] { writeFileContents(kTarget, kNew.data(), 80, 100); });
    std::printf("        waited %.0f ms for another writer's turn\n", waited);
    bool replacedInTurn = readAll(kTarget) == kNew;
    CloseHandle(otherTurn);
    check("another writer's turn", replacedInTurn, {false, {file, "~Case.qn0", "~Case.qn~"}});
    // The wait is its bound, 100 ms, and not much more however busy the machine is.
    expectThat("another writer's turn waited for 100 ms, then gave up",
               waited >= 99 && waited < 1000, "waited " + std::to_string(waited) + " ms");
    check("that turn over", replace(), {true, {file}, "in one step"});

    // A reader holding the file open without sharing its deletion: it can't be replaced while
    // the reader holds it, so after a few tries it is written in place, as a plain write would
    // write it, and the writer's temporary file goes. A reader that shares no writing either
    // keeps it from being written at all.
    fresh();
    writeAll(kTarget, kOld);
    HANDLE reader = CreateFileA(kTarget, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    LARGE_INTEGER frequency;
    LARGE_INTEGER start;
    LARGE_INTEGER end;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    bool replacedBesideReader = replace();
    QueryPerformanceCounter(&end);
    CloseHandle(reader);
    std::printf("        written in place after %.1f ms\n",
                static_cast<double>(end.QuadPart - start.QuadPart) * 1000.0 /
                    static_cast<double>(frequency.QuadPart));
    check("the file held open by a reader", replacedBesideReader,
          {true, {file}, "in place", "Replace 13, then None 0, there"});
    fresh();
    writeAll(kTarget, kOld);
    reader = CreateFileA(kTarget, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
    bool replacedBesideJealousReader = replace();
    CloseHandle(reader);
    check("the file held open by a reader that shares no writing", replacedBesideJealousReader,
          {false, {file}, nullptr, "None 0, then Open 13, there"});

    // A reader that lets go within the moment the replace (or the open, for a reader that shares
    // no writing) is tried again for: the file is replaced in one step. The reader lets go 1 ms
    // after the writer's temporary file is whole; the writer meets it once its flush is done,
    // which on a disk can take longer than that, so the check runs in a folder in memory where
    // there is one. A loaded machine may hold the reader up past the writer's bound now and then
    // (on a quiet one none is; with every core busy about one save in seven), so five must go in
    // one step within 21 saves: without the tries again none does.
    auto fiveWithin = [](const char* what, int tries) {
        if (tries > kMostTries) {
            std::printf("        fewer than 5 of %d %s\n", kMostTries, what);
        } else {
            std::printf("        5 %s in %d saves\n", what, tries);
        }
        return tries <= kMostTries;
    };
    bool afterReader = fiveWithin("replaced in one step after a reader let go",
                                  triesForFive(Reader::SharesWriting, true));
    check("a reader that lets go of the file a moment later", afterReader, {true, {file}});
    bool opened = fiveWithin("replaced in one step after a reader sharing no writing let go",
                             triesForFive(Reader::SharesNoWriting, true));
    check("a reader that shares no writing and lets go a moment later", opened, {true, {file}});
    // One that holds the file past the replace's bound and keeps the write in place out for a
    // moment more: the write in place's open is tried again as the replace was (without that,
    // none was written).
    bool inPlaceAfterReader =
        fiveWithin("written in place after a reader let go past the replace's bound",
                   triesForFive(Reader::Narrows, false));
    check("a reader that lets go of the file only after the replace's bound", inPlaceAfterReader,
          {true, {file}});

    // The save's read: a file shorter than a record gives what it holds, a longer one a record's
    // worth, no file nothing.
    FileRewrite rewrite{};
    std::vector<char> record(80, 0);
    std::size_t count = 999;
    fresh();
    writeAll(kTarget, pattern(0x20, 30));
    FileRead read =
        beginRewrite(kTarget, record.data(), record.size(), count, rewrite, kWriterWait);
    std::vector<char> expected = pattern(0x20, 30);
    expected.resize(80, 0);
    expectThat("the save's read of a short file",
               read == FileRead::Done && count == 30 && record == expected && rewrite.exists,
               "read " + std::to_string(count) + " bytes");
    writeAll(kTarget, pattern(0x20, 100));
    read = beginRewrite(kTarget, record.data(), record.size(), count, rewrite, kWriterWait);
    expectThat("the save's read of a long file",
               read == FileRead::Done && count == 80 && record == pattern(0x20, 80),
               "read " + std::to_string(count) + " bytes");
    DeleteFileA(kTarget);
    count = 999;
    read = beginRewrite(kTarget, record.data(), record.size(), count, rewrite, kWriterWait);
    expectThat("the save's read of no file",
               read == FileRead::Absent && count == 0 && !rewrite.exists,
               "read " + std::to_string(count) + " bytes");
    endRewrite(rewrite);

    // A device (here the null device, which every folder names) is no file to write.
    fresh();
    bool wroteDevice = replace("replace-check\\NUL");
    check("a device", wroteDevice, {false, {}, nullptr, "None 0, then NotAFile 0, there"});

    // A folder at the state file's path is no file to write either.
    fresh();
    CreateDirectoryA(kTarget, nullptr);
    bool wroteFolder = replace();
    RemoveDirectoryA(kTarget);
    check("a folder at the path", wroteFolder,
          {false, {}, nullptr, "None 0, then NotAFile 0, there"});

    // A folder that isn't there takes no file.
    fresh();
    check("no folder", replace("replace-check\\no-such-folder\\Case.qnst"),
          {false, {}, nullptr, "None 0, then Create 2"});

    // A reader opening the file again and again: every replace gets through. A file that any
    // handle holds open can't be replaced, whatever it shares (so under Wine as on Windows), so
    // most of them are written in place.
    fresh();
    writeAll(kTarget, kOld);
    int inPlace = 0;
    int lost = replacesLostBeside(readOverAndOver, 1000, inPlace);
    std::printf("        %d of 1000 replaces lost beside a reader, %d written in place\n", lost,
                inPlace);
    check("a reader opening the file over and over", lost == 0, {true, {file}});

    // Two writers replacing the file at once: neither loses a replace.
    fresh();
    writeAll(kTarget, kOld);
    lost = replacesLostBeside(replaceOverAndOver, 1000, inPlace);
    std::printf(
        "        %d of 1000 replaces lost (%d written in place), and %ld of the other "
        "writer's, beside it\n",
        lost, inPlace, otherWriterLost);
    bool noneLost = lost == 0 && otherWriterLost == 0;
    writeAll(kTarget, kNew);
    check("two writers at once", noneLost, {true, {file}});

    fresh();
    writeAll(kTarget, kOld);
    SetFileAttributesA(kTarget, FILE_ATTRIBUTE_READONLY);
    check("the read-only mark", replace(), {false, {file}, nullptr, "None 0, then Open 13, there"});
    SetFileAttributesA(kTarget, FILE_ATTRIBUTE_NORMAL);

    fresh();
    writeAll(kTarget, kOld);
    std::string tooLong(5000, 'x');
    check("a path too long", replace(tooLong.c_str()), {false, {file}});

    // A program without standard input (the simulator has none) gets descriptor 0 from its first
    // open: it is a descriptor like any other.
    fresh();
    writeAll(kTarget, kOld);
    _close(0);
    check("no standard input", replace(), {true, {file}});

    return finish(work);
}
