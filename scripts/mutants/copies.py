"""A worker's private copy of the project: the files git knows (tracked, and untracked ones it
doesn't ignore), configured and built once, then rebuilt after each change. The project's own
tree is only read."""

import hashlib
import os
import shutil
import signal
import subprocess
import threading
import time


def project_files(project):
    """The files of the project as git sees them, relative to its root; without git, the tree
    less its build folder and `.git`."""
    try:
        out = subprocess.run(["git", "-C", project, "ls-files", "-z", "--cached", "--others",
                              "--exclude-standard"], check=True, capture_output=True).stdout
        names = [n for n in out.decode().split("\0") if n]
        return [n for n in names if os.path.lexists(os.path.join(project, n))]
    except (OSError, subprocess.CalledProcessError):
        found = []
        for folder, dirs, files in os.walk(project):
            rel = os.path.relpath(folder, project)
            dirs[:] = [d for d in dirs if not (rel == "." and d in (".git", "build"))]
            found += [os.path.normpath(os.path.join(rel, f)) for f in files]
        return found


def end_group(process, grace=10.0):
    """Ends a process started in a session of its own, and all it started there: asked first, so
    that the tests' scripts remove what they made (a Wine prefix is 600 MB), then killed."""
    try:
        os.killpg(process.pid, signal.SIGTERM)
    except OSError:
        return
    deadline = time.time() + grace
    while time.time() < deadline:
        process.poll()  # the group's leader, reaped once it has ended
        try:
            os.killpg(process.pid, 0)
        except OSError:
            return
        time.sleep(0.1)
    try:
        os.killpg(process.pid, signal.SIGKILL)
    except OSError:
        pass


class Build:
    """One build folder of a copy: how it is configured, and the objects each source feeds."""

    def __init__(self, name, configure, folder):
        self.name = name  # "native" or "windows"
        self.configure = configure  # a command, run in the copy's root
        self.folder = folder  # relative to the copy's root
        self.ready = False
        self.deps = None  # object -> the sources and headers it was compiled from
        self.baseline = {}  # object -> its hash when built from the unchanged tree


class Copy:
    def __init__(self, root, project, builds, log, build_jobs):
        self.build_jobs = build_jobs  # compilers at once: the copies share the machine's memory
        self.root = root
        self.project = project
        self.builds = {b.name: Build(b.name, b.configure, b.folder) for b in builds}
        self.log = log  # a function taking a line of progress
        self.unchanged_costs = {}  # a test folder's cost file -> its lines from the unchanged run

    def make(self):
        if os.path.exists(self.root):
            shutil.rmtree(self.root)
        for name in project_files(self.project):
            source = os.path.join(self.project, name)
            target = os.path.join(self.root, name)
            os.makedirs(os.path.dirname(target), exist_ok=True)
            if os.path.islink(source):
                os.symlink(os.readlink(source), target)
            elif os.path.isfile(source):
                shutil.copy2(source, target)

    def path(self, relative):
        return os.path.join(self.root, relative)

    def run(self, command, timeout=None, stop_at=None):
        """A shell command in the copy's root: (exit code or None on timeout, output). It runs in
        a process group of its own, all of which is ended at the timeout: a test left running
        would go on using the copy while the next mutant is written into it. With `stop_at` (a
        compiled pattern), the group is ended as soon as a line of its output matches, and the
        exit code is that of the ended run (not 0)."""
        process = subprocess.Popen(command, shell=True, cwd=self.root, stdout=subprocess.PIPE,
                                   stderr=subprocess.STDOUT, executable="/bin/bash",
                                   start_new_session=True)
        self.running = process
        lines = []
        matched = threading.Event()

        def read():
            for raw in process.stdout:
                lines.append(raw.decode(errors="replace"))
                if stop_at is not None and stop_at.search(lines[-1]):
                    matched.set()
                    end_group(process)
                    return

        reader = threading.Thread(target=read, daemon=True)
        reader.start()
        try:
            process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            end_group(process)
            process.wait()
            reader.join(30)  # something outside the group may still hold the output open
            return None, "".join(lines)
        reader.join(30)
        if matched.is_set():
            return process.returncode or 1, "".join(lines)
        return process.returncode, "".join(lines)

    def prepare(self, name):
        """Configures and builds one of the copy's builds the first time it is asked for; raises
        RuntimeError with the build's words when the unchanged tree doesn't build."""
        build = self.builds[name]
        if build.ready:
            return build
        for step in (build.configure, self._build_command(build)):
            code, out = self.run(step)
            if code != 0:
                raise RuntimeError("%s: `%s` failed in %s:\n%s" % (name, step, self.root, out[-3000:]))
        build.deps = self._dependencies(build)
        build.baseline = {o: self._hash(build, o) for o in build.deps}
        build.ready = True
        return build

    def rebuild(self, build):
        """An incremental build: (built, its output)."""
        code, out = self.run(self._build_command(build))
        return code == 0, out

    def _build_command(self, build):
        return "cmake --build %s --parallel %d" % (build.folder, self.build_jobs)

    def objects_of(self, build, relative):
        """The objects of a build that the file feeds (its own, and those of every source that
        includes it)."""
        wanted = os.path.normpath(self.path(relative))
        return [o for o, sources in build.deps.items() if wanted in sources]

    def changed_objects(self, build, relative):
        return [o for o in self.objects_of(build, relative) if self._hash(build, o) != build.baseline[o]]

    def _dependencies(self, build):
        code, out = self.run("ninja -C %s -t deps" % build.folder)
        deps = {}
        current = None
        folder = self.path(build.folder)
        for line in out.splitlines():
            if line and not line[0].isspace():
                current = os.path.normpath(os.path.join(folder, line.split(":")[0]))
                deps[current] = set()
            elif line.strip() and current is not None:
                deps[current].add(os.path.normpath(os.path.join(folder, line.strip())))
        # What a custom command makes from a source it names (a generator built for the build
        # machine): its output stands for the source's object.
        try:
            with open(os.path.join(folder, "build.ninja"), errors="replace") as f:
                for line in f:
                    if not line.startswith("build ") or ": CUSTOM_COMMAND " not in line:
                        continue
                    outputs, inputs = line[len("build "):].split(": CUSTOM_COMMAND ", 1)
                    explicit = inputs.split(" | ")[0].split(" || ")[0].split()
                    sources = {os.path.normpath(os.path.join(folder, i)) for i in explicit
                               if not i.startswith("$")}
                    first = outputs.split(" | ")[0].split()[0]
                    output = os.path.normpath(os.path.join(folder, first))
                    if any(os.path.splitext(i)[1] in (".cpp", ".c", ".h") for i in sources):
                        deps.setdefault(output, set()).update(sources)
        except OSError:
            pass
        return {o: s for o, s in deps.items() if os.path.isfile(o)}

    @staticmethod
    def _hash(build, obj):
        try:
            with open(obj, "rb") as f:
                return hashlib.sha256(f.read()).hexdigest()
        except OSError:
            return None

    def stop(self):
        """Ends whatever the copy is running, and all it started."""
        process = getattr(self, "running", None)
        if process is not None and process.poll() is None:
            end_group(process)

    def remove(self):
        shutil.rmtree(self.root, ignore_errors=True)
