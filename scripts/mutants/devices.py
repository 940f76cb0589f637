"""The machine's devices kept out of a mutant's reach. A mutant can turn a test's careful file
handling into a rename over whatever path the test named; run as root, nothing in the file
system stops that. So, as root, every test command runs in a private mount namespace whose
/dev is a read-only copy of the machine's (the devices work, their names can't be replaced or
removed); and, as anyone, /dev's entries are looked at before and after each mutant, and any
change stops the run with the mutant named."""

import os
import shutil
import stat
import subprocess

_PRIVATE_DEV = ("mount --make-rprivate / && mount --rbind /dev /dev && "
                "mount -o remount,bind,ro /dev && exec /bin/bash -c \"$0\"")


def namespace_available():
    """Whether test commands can run with a read-only /dev of their own: root, and `unshare`."""
    if os.geteuid() != 0 or shutil.which("unshare") is None:
        return False
    try:
        # Only read: where the namespace failed, the probe must not have written to /dev.
        probe = subprocess.run(["unshare", "--mount", "--", "/bin/bash", "-c", _PRIVATE_DEV,
                                "! test -w /dev"],
                               capture_output=True, timeout=30)
    except (OSError, subprocess.TimeoutExpired):
        return False
    return probe.returncode == 0


def guarded(command, use_namespace):
    """The shell command as it must run: inside the private namespace where there is one."""
    if not use_namespace:
        return command
    quoted = command.replace("'", "'\\''")
    return "unshare --mount -- /bin/bash -c '%s' '%s'" % (_PRIVATE_DEV.replace("'", "'\\''"), quoted)


def snapshot(folder="/dev"):
    """What identifies each device or link directly in the folder: its kind, its device number or
    target, its inode."""
    seen = {}
    try:
        with os.scandir(folder) as entries:
            for entry in entries:
                try:
                    st = entry.stat(follow_symlinks=False)
                except OSError:
                    continue
                if stat.S_ISCHR(st.st_mode) or stat.S_ISBLK(st.st_mode):
                    seen[entry.name] = (stat.S_IFMT(st.st_mode), st.st_rdev, st.st_ino)
                elif stat.S_ISLNK(st.st_mode):
                    seen[entry.name] = (stat.S_IFLNK, os.readlink(entry.path), st.st_ino)
    except OSError:
        pass
    return seen


def differences(before, after, folder="/dev"):
    """The entries that went, came or changed, as text; empty when none did."""
    changes = []
    for name in sorted(set(before) | set(after)):
        path = os.path.join(folder, name)
        if name not in after:
            changes.append("%s is gone" % path)
        elif name not in before:
            changes.append("%s appeared" % path)
        elif before[name] != after[name]:
            changes.append("%s was replaced" % path)
    return changes
