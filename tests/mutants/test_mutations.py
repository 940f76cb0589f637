"""The mutation runner's reading of C++: which changes it makes on a line and which it must never
make (comments, literals, the preprocessor, template brackets, declarations)."""

import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts", "mutants"))

import devices  # noqa: E402
import mutants  # noqa: E402
import mutations  # noqa: E402


def mutated_lines(source, operator=None):
    """Each mutant of the snippet as (operator, its line as mutated, stripped)."""
    return [(m.operator, m.mutated.strip()) for m in mutations.mutants_of("x.cpp", source)
            if operator is None or m.operator == operator]


class Operators(unittest.TestCase):
    # (what it shows, the snippet, the operator, the mutated lines expected, in order)
    CASES = [
        ("a comparison turned both ways", "void f() {\n    if (a < b) {\n", "relational",
         ["if (a <= b) {", "if (a > b) {"]),
        ("equality", "    return a == b;\n", "equality", ["return a != b;"]),
        ("logical", "    return a && b;\n", "logical", ["return a || b;"]),
        ("arithmetic, also where the line goes on below", "    return a * b +\n", "arithmetic",
         ["return a / b +", "return a * b -"]),
        ("a constant one up and one down", "    x = 7;\n", "boundary+1", ["x = 8;"]),
        ("zero only up", "    x = 0;\n", "boundary-1", []),
        ("hexadecimal stays hexadecimal, its suffix kept", "    x = 0xFFu;\n", "boundary+1",
         ["x = 0x100u;"]),
        ("booleans", "    return true;\n", "boolean", ["return false;"]),
        ("a negation dropped", "    return !ready;\n", "negation", ["return ready;"]),
        ("a call deleted", "void f() {\n    g(1);\n", "deletion", [""]),
        ("an assignment deleted", "void f() {\n    x += 2;\n", "deletion", [""]),
        ("a call's arguments swapped", "    g(a, b);\n", "swapped arguments", ["g(b, a);"]),
        ("floating-point constants left", "    x = 1.5;\n", "boundary+1", []),
    ]

    def test_each_operator(self):
        for what, source, operator, expected in self.CASES:
            with self.subTest(what):
                self.assertEqual([line for _, line in mutated_lines(source, operator)], expected)

    # (what it shows, a snippet none of whose lines may change)
    UNTOUCHED = [
        ("a comment", "    // a < b && c\n"),
        ("a block comment over lines", "/* a < b\n   c == d */\n"),
        ("a string", '    const char* s = "a < b";\n'),
        ("a raw string", '    const char* s = R"(a < b)";\n'),
        ("the preprocessor", "#if A < 2 && B\n#define X 1 + 2\n"),
        ("template brackets", "std::array<int, 2> x;\n"),
        ("a template's parameter list", "template <typename T>\n"),
        ("pointers and references", "void f(T* p, T&& r);\n"),
        ("a static assertion", 'static_assert(sizeof(int) == 4, "x");\n'),
    ]

    def test_what_is_never_changed(self):
        for what, source in self.UNTOUCHED:
            with self.subTest(what):
                kept = [(op, line) for op, line in mutated_lines(source)
                        if op not in ("boundary+1", "boundary-1", "swapped arguments")]
                self.assertEqual(kept, [])

    def test_declarations_are_neither_deleted_nor_swapped(self):
        source = "void f() {\n    int x = g(a, b);\n}\nint g(int a, int b) {\n"
        found = mutated_lines(source)
        self.assertNotIn("deletion", [op for op, _ in found])
        self.assertEqual([line for op, line in found if op == "swapped arguments"], ["int x = g(b, a);"])

    def test_apply_changes_one_line_and_keeps_the_others(self):
        source = "int f(int a) {\n    return a + 1;\n}\n"
        mutant = mutations.mutants_of("x.cpp", source)[0]
        self.assertEqual(mutations.apply(source, mutant), "int f(int a) {\n    return a - 1;\n}\n")
        with self.assertRaises(ValueError):
            mutations.apply("int f(int a) {\n    return 0;\n}\n", mutant)


class FirstFailure(unittest.TestCase):
    # ctest's line as a test ends, and the failure read from it (None: no failure).
    CASES = [
        ("2/8 Test #2: fail .............................***Failed    0.01 sec", ("fail", "Failed")),
        ("8/8 Test #4: slow .............................***Timeout   1.01 sec", ("slow", "Timeout")),
        ("2/8 Test #5: seg ..............................***Exception: SegFault  0.00 sec",
         ("seg", "Exception")),
        ("3/8 Test #6: abrt .............................Subprocess aborted***Exception:   0.00 sec",
         ("abrt", "Exception")),
        ("4/8 Test #8: notrun ...........................***Not Run   0.00 sec", ("notrun", "Not Run")),
        ("5/8 Test #1: pass .............................   Passed    0.00 sec", None),
        ("6/8 Test #3: skip .............................***Skipped   0.00 sec", None),
        ("7/8 Test #7: dis ..............................***Not Run (Disabled)   0.00 sec", None),
        ("    Start 2: fail", None),
    ]

    def test_the_lines_of_a_failed_test_and_no_others(self):
        for line, failure in self.CASES:
            found = mutants.FAILED_TEST.findall(line)
            self.assertEqual(found, [failure] if failure else [], line)


class Devices(unittest.TestCase):
    def test_a_replaced_removed_or_new_entry_is_seen(self):
        with tempfile.TemporaryDirectory() as folder:
            for name in ("zero", "null"):
                os.symlink("/nonexistent/" + name, os.path.join(folder, name))
            before = devices.snapshot(folder)
            self.assertEqual(devices.differences(before, devices.snapshot(folder), folder), [])
            os.remove(os.path.join(folder, "zero"))
            os.symlink("/elsewhere", os.path.join(folder, "zero"))
            os.remove(os.path.join(folder, "null"))
            os.symlink("/x", os.path.join(folder, "new"))
            self.assertEqual(devices.differences(before, devices.snapshot(folder), "/dev"),
                             ["/dev/new appeared", "/dev/null is gone", "/dev/zero was replaced"])

    def test_the_guarded_command_sees_a_read_only_dev(self):
        if not devices.namespace_available():
            self.skipTest("no private mount namespace here (not root, or no unshare)")
        import subprocess
        # Only asked, never tried: /dev takes no new name, even from root.
        done = subprocess.run(devices.guarded("test -w /dev && echo writable || echo read-only", True),
                              shell=True, capture_output=True, text=True, executable="/bin/bash")
        self.assertEqual(done.stdout.strip(), "read-only", done.stderr)
        unguarded = subprocess.run(devices.guarded("test -w /dev && echo writable", False), shell=True,
                                   capture_output=True, text=True, executable="/bin/bash")
        self.assertEqual(unguarded.stdout.strip(), "writable")
        # Quotes in the command reach it as written.
        done = subprocess.run(devices.guarded("echo 'it'\"'\"'s'", True), shell=True,
                              capture_output=True, text=True, executable="/bin/bash")
        self.assertEqual(done.stdout.strip(), "it's")


if __name__ == "__main__":
    unittest.main()
