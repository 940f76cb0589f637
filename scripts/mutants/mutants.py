#!/usr/bin/env python3
"""make mutants: how much of the code the tests really watch.

One small change at a time (a mutant: a comparison, an arithmetic or a logical operator turned
round, an integer constant one up or down, a boolean literal flipped, a statement deleted, two
arguments of a call swapped), each in a private copy of the project, rebuilt incrementally and
tested. The project's own tree is only read. Each mutant is

  killed         a test failed
  survived       every test passed: nothing the tests look at tells it from the real code
  doesn't build  the compiler refused it (left out of the score)
  timed out      the tests ran past the time limit (counted as caught)
  same code      the build's objects came out byte for byte the same: no input can tell it
                 apart (left out of the score)

Which tests a mutant meets, a quicker subset than `make test`'s: where it changes the native
build's objects, the native suite (`ctest -L native` less the tests named dist.*, dll.* and
*reproducible*, which build the release again); where it doesn't (a file only the Windows build
compiles, a line inside `#if defined(_WIN32)`), the Windows build is made and the tests that run
it under Wine or read the DLL (`ctest -R 'wine|^dll\.'`) run instead. The sanitizer and fuzz
builds, the soak's long seeds and the fuzzers themselves are not run for a mutant. A mutant's
test run ends at the first test that fails, and the tests that killed the latest mutants start
first. Run as root, the tests see a read-only bind of the machine's /dev; as anyone, /dev's
entries are looked at after each mutant, and a change stops the run, naming the mutant.

Settings, from the environment:
  MUTANTS_FILES    globs of the files to mutate, relative to the project   src/**/*.cpp
  MUTANTS_JOBS     copies testing side by side                             cores / 4
  MUTANTS_SAMPLE   test only this many mutants, picked with MUTANTS_SEED   all
  MUTANTS_SEED     the sample's seed                                       1
  MUTANTS_OUT      where the table of every mutant goes                    build/mutants

It prints each survivor as `file:line: original -> mutated`, and last
`mutation score: N% (killed or timed out, of those that built)`.
"""

import argparse
import glob
import re
import signal
import os
import queue
import random
import sys
import tempfile
import threading
import time

# The runner's own modules compiled in memory only: nothing is written into the project.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import copies  # noqa: E402
import devices  # noqa: E402
import mutations  # noqa: E402
from results import (KILLED, SAME_CODE, STILLBORN, SURVIVED, TIMEOUT, Results,  # noqa: E402
                     score_line, survivor_line)

NATIVE_TESTS = ("ctest --test-dir build/native -L native -E '^(dist|dll)\\.|reproducible' "
                "--stop-on-failure -j 4 --timeout {timeout}")
# ctest's line for a test that failed, as it ends: "3/9 Test #3: name ....***Failed  0.1 sec",
# "***Timeout", "***Exception: SegFault", "Subprocess aborted***Exception:", "***Not Run" (a test
# skipped, or disabled, is no failure).
FAILED_TEST = re.compile(r"Test +#\d+: (\S+) .*?\*\*\*(Failed|Timeout|Exception|Not Run(?! \(Disabled))")
KILLERS_FIRST = 8  # how many of the latest mutants' killers run first
WINDOWS_TESTS = ("ctest --test-dir build/native -R 'wine|^dll\\.' -E 'reproducible' "
                 "--stop-on-failure -j 6 --timeout {timeout}")


def settings(argv):
    parser = argparse.ArgumentParser(
        prog="make mutants", description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    here = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    parser.add_argument("--project", default=here, help="the project to mutate (default: this one)")
    parser.add_argument("--native-configure", default="cmake --preset native")
    parser.add_argument("--native-folder", default="build/native")
    parser.add_argument("--native-tests", default=NATIVE_TESTS,
                        help="{timeout} stands for the limit of one run, in seconds")
    parser.add_argument("--windows-configure", default="cmake --preset windows")
    parser.add_argument("--windows-folder", default="build/windows")
    parser.add_argument("--windows-tests", default=WINDOWS_TESTS)
    parser.add_argument("--no-windows", action="store_true", help="the project has no Windows build")
    args = parser.parse_args(argv)
    env = os.environ
    args.files = env.get("MUTANTS_FILES", "src/**/*.cpp").split()
    args.jobs = int(env.get("MUTANTS_JOBS", "0") or 0) or max(1, (os.cpu_count() or 4) // 4)
    args.sample = int(env.get("MUTANTS_SAMPLE", "0") or 0)
    args.seed = int(env.get("MUTANTS_SEED", "1") or 1)
    args.out = env.get("MUTANTS_OUT", os.path.join(args.project, "build", "mutants"))
    return args


def chosen_files(project, patterns):
    files = set()
    for pattern in patterns:
        matched = glob.glob(pattern, root_dir=project, recursive=True)
        if not matched:
            raise SystemExit("make mutants: MUTANTS_FILES: %s matches no file in %s" % (pattern, project))
        files.update(os.path.normpath(m) for m in matched if os.path.isfile(os.path.join(project, m)))
    return sorted(files)


class Run:
    def __init__(self, args):
        self.args = args
        self.results = Results()
        self.lock = threading.Lock()
        self.stop = None  # why the run must end early
        self.done = 0
        self.total = 0
        self.namespace = devices.namespace_available()
        # The folder of the devices; another only for the runner's own test of the watch.
        self.devices_folder = os.environ.get("MUTANTS_DEVICES", "/dev")
        self.devices = devices.snapshot(self.devices_folder)
        self.timeouts = {"native": 60, "windows": 60}  # a test run's limit, per build
        self.killers = {"native": [], "windows": []}  # the tests that killed the latest mutants

    def say(self, line):
        with self.lock:
            print(line, flush=True)

    def builds(self):
        native = copies.Build("native", self.args.native_configure, self.args.native_folder)
        if self.args.no_windows:
            return [native]
        return [native, copies.Build("windows", self.args.windows_configure, self.args.windows_folder)]

    def tests(self, copy, build, limit=None):
        command = self.args.native_tests if build == "native" else self.args.windows_tests
        limit = int(self.timeouts[build]) if limit is None else limit
        return devices.guarded(command.format(timeout=limit), self.namespace)

    def killed_by(self, build, tests):
        with self.lock:
            kept = self.killers[build]
            for test in reversed(tests):
                if test in kept:
                    kept.remove(test)
                kept.insert(0, test)
            del kept[KILLERS_FIRST:]

    def put_first(self, copy, command, build):
        """The tests that killed the latest mutants run first: ctest starts the tests its cost
        file names after `---` (those that failed last time) before the others. The costs are
        the ones the unchanged run wrote: a run ended at its first failure may have been ended
        as it wrote the file, and ctest reads nothing of a file with a broken line."""
        folder = re.search(r"--test-dir (\S+)", command)
        if folder is None:
            return
        costs = copy.path(os.path.join(folder.group(1), "Testing", "Temporary", "CTestCostData.txt"))
        kept = copy.unchanged_costs.get(costs)
        if kept is None:
            try:
                with open(costs) as f:
                    lines = f.read().split("\n---\n")[0].splitlines()
            except OSError:
                return  # no run has written it: ctest's own order
            kept = copy.unchanged_costs[costs] = [line for line in lines if len(line.split()) == 3]
        with self.lock:
            first = list(self.killers[build])
        with open(costs, "w") as f:
            f.write("".join(line + "\n" for line in kept + ["---"] + first))

    def baseline(self, copy, build):
        """Runs the build's tests on the unchanged copy; their limit becomes ten times the
        slowest such run, and at least a minute."""
        start = time.time()
        # Each test's own limit (ctest's), not a mutant's: the unchanged tests may be slow on a
        # loaded machine, never hung.
        code, out = copy.run(self.tests(copy, build, limit=1500))
        if code != 0:
            raise RuntimeError("the unchanged project fails its %s tests in %s:\n%s"
                               % (build, copy.root, out[-3000:]))
        with self.lock:
            self.timeouts[build] = max(self.timeouts[build], 10 * (time.time() - start))

    def test_mutant(self, copy, mutant):
        """(outcome, build, detail) of one mutant, written into the copy and taken out again."""
        original = open(copy.path(mutant.path)).read()
        mutated = mutations.apply(original, mutant)

        def write(text):
            with open(copy.path(mutant.path), "w") as f:
                f.write(text)

        write(mutated)
        try:
            # Each build in turn: one whose objects the mutant changes tests it, and a mutant its
            # tests let through meets the next build's too (a file both builds compile may take
            # another path on Windows). Survived only when every build that changed let it through.
            tested = []
            for name in copy.builds:
                if not copy.builds[name].ready:
                    # Made when first needed, from the unchanged file, and its tests seen to pass.
                    write(original)
                    prepared(self, copy, name)
                    write(mutated)
                build = copy.builds[name]
                if not copy.objects_of(build, mutant.path):
                    continue
                built, out = copy.rebuild(build)
                if not built:
                    if tested:
                        continue  # built and let through already: this build can't say more
                    return STILLBORN, name, out.strip().splitlines()[-1][:200] if out.strip() else ""
                if not copy.changed_objects(build, mutant.path):
                    continue
                command = self.tests(copy, name)
                self.put_first(copy, command, name)
                # Ended at the first test that fails: one failure kills the mutant, and the
                # slowest tests would otherwise run on to their end.
                code, out = copy.run(command, timeout=self.timeouts[name] * 1.5, stop_at=FAILED_TEST)
                if code is None:
                    return TIMEOUT, name, "the test run passed its limit"
                if code != 0:
                    failed = FAILED_TEST.findall(out)
                    self.killed_by(name, [test for test, _ in failed])
                    detail = ",".join(test for test, _ in failed)[:300]
                    if failed and all(why == "Timeout" for _, why in failed):
                        return TIMEOUT, name, detail
                    return KILLED, name, detail
                tested.append(name)
            if tested:
                return SURVIVED, "+".join(tested), ""
            return SAME_CODE, "", "no build's objects changed"
        finally:
            write(original)

    def worker(self, copy, work):
        while self.stop is None:
            try:
                mutant = work.get_nowait()
            except queue.Empty:
                return
            start = time.time()
            try:
                outcome, build, detail = self.test_mutant(copy, mutant)
            except RuntimeError as error:
                self.stop = str(error)
                return
            except OSError as error:
                # The copy can't be written (a full disk): no later mutant's outcome would mean
                # anything, and the copy may still hold this one.
                self.stop = "can't go on in %s after %s: %s" % (copy.root, survivor_line(mutant),
                                                                 error)
                return
            except Exception as error:  # noqa: BLE001 - a run cut short says so, never a score
                self.stop = "the runner failed on %s: %r" % (survivor_line(mutant), error)
                return
            changed = devices.differences(self.devices, devices.snapshot(self.devices_folder),
                                          self.devices_folder)
            if changed:
                self.stop = ("the devices changed while testing %s: %s"
                             % (survivor_line(mutant), "; ".join(changed)))
                return
            seconds = time.time() - start
            with self.lock:
                self.results.add(mutant, outcome, seconds, build, detail)
                self.done += 1
                print("[%d/%d] %-13s %s (%.1fs)" % (self.done, self.total, outcome,
                                                     survivor_line(mutant), seconds), flush=True)


def prepared(run, copy, name):
    """A build of the copy, made and its tests seen to pass unchanged the first time."""
    if not copy.builds[name].ready:
        copy.prepare(name)
        run.baseline(copy, name)
    return copy.builds[name]


def built_somewhere(run, copy, files, chosen):
    """The mutants of the files some build compiles; the others are named and left out."""
    left = []
    for name in files:
        if not any(copy.objects_of(prepared(run, copy, b), name) for b in copy.builds):
            left.append(name)
            print("make mutants: left out: %s (no build compiles it)" % name, flush=True)
    return [m for m in chosen if m.path not in left]


def run_all(targets):
    """Each target in a thread of its own, waited for in steps, so that a signal reaches the run."""
    threads = [threading.Thread(target=t, daemon=True) for t in targets]
    for thread in threads:
        thread.start()
    for thread in threads:
        while thread.is_alive():
            thread.join(0.5)


def ended_by_signal(number, _frame):
    raise SystemExit("make mutants: ended by signal %d; the copies are removed" % number)


def main(argv):
    for number in (signal.SIGTERM, signal.SIGHUP, signal.SIGINT):
        signal.signal(number, ended_by_signal)
    args = settings(argv)
    started = time.time()
    files = chosen_files(args.project, args.files)
    every = []
    for name in files:
        with open(os.path.join(args.project, name), errors="replace") as f:
            every += mutations.mutants_of(name, f.read())
    chosen = every
    if args.sample and args.sample < len(every):
        chosen = sorted(random.Random(args.seed).sample(every, args.sample),
                        key=lambda m: (m.path, m.line, m.column))
    run = Run(args)
    run.results.progress = os.path.join(args.out, "mutants-so-far.tsv")
    if os.path.exists(run.results.progress):
        os.remove(run.results.progress)  # an earlier run's
    run.total = len(chosen)
    print("make mutants: %d files, %d mutants%s, %d copies; the devices: %s" % (
        len(files), len(every), "" if chosen is every else ", a sample of %d (seed %d)" % (len(chosen), args.seed),
        min(args.jobs, max(1, len(chosen))),
        "a read-only /dev of the tests' own" if run.namespace else "looked at after each mutant"), flush=True)
    work_root = tempfile.mkdtemp(prefix="qn-mutants-")
    # Readable by every user, as a checkout is: the tests that run the copy's programs as an
    # unprivileged user must reach them, or they skip and see no mutant.
    os.chmod(work_root, 0o755)
    count = min(args.jobs, max(1, len(chosen)))
    build_jobs = max(1, (os.cpu_count() or 4) // count)
    workers = [copies.Copy(os.path.join(work_root, "w%d" % i), args.project, run.builds(), run.say,
                           build_jobs) for i in range(count)]
    try:
        run_all([c.make for c in workers])
        errors = []

        def ready(copy):
            # The native build now; another when a mutant first needs it, made from the
            # unchanged file (test_mutant).
            try:
                copy.prepare("native")
                run.baseline(copy, "native")
            except RuntimeError as error:
                errors.append(str(error))
        run_all([lambda c=c: ready(c) for c in workers])
        if errors:
            raise SystemExit("make mutants: " + errors[0])
        try:
            chosen = built_somewhere(run, workers[0], files, chosen)
        except RuntimeError as error:
            raise SystemExit("make mutants: " + str(error))
        run.total = len(chosen)
        print("make mutants: the unchanged project passes its native tests in every copy; a test "
              "run's limit %ds" % run.timeouts["native"], flush=True)
        work = queue.Queue()
        for mutant in chosen:
            work.put(mutant)
        run_all([lambda c=c: run.worker(c, work) for c in workers])
        if run.stop is None and run.done < run.total:
            run.stop = "only %d of the %d mutants were tested" % (run.done, run.total)
    except BaseException:
        run.stop = run.stop or "ended"  # the workers take no further mutant
        raise
    finally:
        for copy in workers:
            copy.stop()
        for copy in workers:
            copy.remove()
        os.rmdir(work_root) if os.path.isdir(work_root) and not os.listdir(work_root) else None
    table = os.path.join(args.out, "mutants.tsv")
    run.results.write_table(table)
    if run.stop is not None:
        print("make mutants: stopped: %s" % run.stop, flush=True)
        return 3
    survivors = run.results.survivors()
    if survivors:
        print("\nsurvivors:")
        for mutant in survivors:
            print(survivor_line(mutant))
    r = run.results
    minutes, seconds = divmod(int(time.time() - started), 60)
    print("\n%d mutants: %d killed, %d survived, %d don't build, %d timed out, %d same code; "
          "every mutant in %s; run time %dm%02ds" % (
              len(r.rows), r.count(KILLED), r.count(SURVIVED), r.count(STILLBORN),
              r.count(TIMEOUT), r.count(SAME_CODE), table, minutes, seconds))
    print(score_line(r))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
