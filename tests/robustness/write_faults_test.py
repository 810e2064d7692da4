"""The real combat program against write faults that no permission bit can
fake for root: a SIGKILL in the middle of writing a file (strace), a full
disk (a small tmpfs, or strace's ENOSPC), a read-only disk (a remount), a
file size limit (ulimit -f with SIGXFSZ ignored) and an output that cannot
be written (/dev/full). Old files stay whole, new ones are complete, never a
half file; a failed save keeps the game going.

Run with the name of one case; exits 77 when the machine cannot set up its
fault (counted as skipped), 0 when the case holds, 1 otherwise.
"""

import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "e2e"))
import handoff_files  # noqa: E402

COMBAT = os.path.abspath(os.environ["COMBAT_BINARY"])
SKIPPED = 77

CONFIG = handoff_files.configuration("2").encode()
GAMEDATA = handoff_files.game_data().encode()


def character(name="ARWEN"):
    return handoff_files.character(name=name).encode()


OLD_OPTIONS = b'"TOWN"\r\n'
OLD_SAVE = b"an older save\r\n"
QUIT = b'"QUIT"\r\n'
# A key for the first announcement, then the commands.
SAVE_AND_QUIT = b" SQ"


class Skip(Exception):
    pass


def environment(extra=None):
    env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "TERM": "xterm-256color", "LANG": "C.UTF-8",
           # LeakSanitizer cannot work under ptrace; the sanitized build otherwise fails every traced run.
           "ASAN_OPTIONS": "detect_leaks=0"}
    env.update(extra or {})
    return env


def lay_files(folder, name="ARWEN"):
    for file, content in (("VORNAL1.CFG", CONFIG), ("GAMEDATA.TMP", GAMEDATA), ("CHARACTR.BAK", character(name)),
                          ("OPTIONS.DAT", OLD_OPTIONS), ("VORNAL1.SAV", OLD_SAVE)):
        with open(os.path.join(folder, file), "wb") as f:
            f.write(content)


def read(folder, name):
    path = os.path.join(folder, name)
    if not os.path.exists(path):
        return None
    with open(path, "rb") as f:
        return f.read()


def visible_files(folder):
    return sorted(n for n in os.listdir(folder) if not n.startswith("."))


def run(folder, keys, prefix=(), stdout=subprocess.DEVNULL):
    """Runs combat in the folder with the keys as its input; returns (status, stderr)."""
    with tempfile.TemporaryFile() as key_file:
        key_file.write(keys)
        key_file.seek(0)
        result = subprocess.run(list(prefix) + [COMBAT, "/KV_COMBAT"], cwd=folder, stdin=key_file, stdout=stdout,
                                stderr=subprocess.PIPE, env=environment(), timeout=30)
    return result.returncode, result.stderr.decode(errors="replace")


def clean_run(keys=SAVE_AND_QUIT, name="ARWEN"):
    """What an undisturbed run leaves: the files to compare a faulted run with."""
    folder = tempfile.mkdtemp(prefix="vornal-clean-")
    try:
        lay_files(folder, name)
        status, err = run(folder, keys)
        assert status == 0, err
        return {n: read(folder, n) for n in ("OPTIONS.DAT", "CHARACTR.BAK", "VORNAL1.SAV")}
    finally:
        shutil.rmtree(folder)


def expect(condition, message):
    if not condition:
        raise AssertionError(message)


# --- strace ---

def strace(*injections):
    if shutil.which("strace") is None:
        raise Skip("strace is not installed")
    probe = subprocess.run(["strace", "-f", "-qq", "-o", "/dev/null", "-e", "trace=fsync",
                            "-e", "inject=fsync:error=ENOSPC", "true"], capture_output=True)
    if probe.returncode != 0:
        raise Skip("strace cannot trace here: " + probe.stderr.decode(errors="replace").strip())
    args = ["strace", "-f", "-qq", "-o", "/dev/null", "-e", "trace=fsync,rename,renameat,renameat2"]
    for injection in injections:
        args += ["-e", "inject=" + injection]
    return args + ["--"]


def killed(status):
    return status in (-9, 128 + 9)


def case_kill_while_writing_options(folder):
    # The first fsync is that of OPTIONS.DAT's new content, before it replaces the old.
    lay_files(folder)
    status, _ = run(folder, b" Q", strace("fsync:signal=KILL:when=1"))
    expect(killed(status), f"not killed: {status}")
    expect(read(folder, "OPTIONS.DAT") == OLD_OPTIONS, "OPTIONS.DAT is not the old file, whole")
    expect(read(folder, "CHARACTR.BAK") is None, "a CHARACTR.BAK was left that no exit completed")


def case_kill_while_writing_character(folder):
    # fsync 1: OPTIONS.DAT, renamed at once; 2: CHARACTR.BAK; 3: the folder after both renames.
    lay_files(folder)
    status, _ = run(folder, b" Q", strace("fsync:signal=KILL:when=2"))
    expect(killed(status), f"not killed: {status}")
    expect(read(folder, "OPTIONS.DAT") == QUIT, "OPTIONS.DAT is not the new file, complete")
    expect(read(folder, "CHARACTR.BAK") is None, "a half CHARACTR.BAK was left")


def case_kill_at_the_folders_flush(folder):
    # fsync 3 flushes the folder once both files are renamed: both are new and complete.
    expected = clean_run(b" Q")
    lay_files(folder)
    status, _ = run(folder, b" Q", strace("fsync:signal=KILL:when=3"))
    expect(killed(status), f"not killed: {status}")
    expect(read(folder, "OPTIONS.DAT") == QUIT, "OPTIONS.DAT is not the new file, complete")
    expect(read(folder, "CHARACTR.BAK") == expected["CHARACTR.BAK"], "CHARACTR.BAK is not the new file, complete")
    expect(not [n for n in os.listdir(folder) if n.startswith(".")], "a temporary file was left")


def case_kill_at_the_second_save(folder):
    expected = clean_run(b" SQ")["VORNAL1.SAV"]
    lay_files(folder)
    status, _ = run(folder, b" SSQ", strace("rename:signal=KILL:when=2", "renameat:signal=KILL:when=2",
                                           "renameat2:signal=KILL:when=2"))
    expect(killed(status), f"not killed: {status}")
    expect(read(folder, "VORNAL1.SAV") == expected, "VORNAL1.SAV is not the first save, whole")
    expect(read(folder, "OPTIONS.DAT") == OLD_OPTIONS, "OPTIONS.DAT changed")


def case_disk_full_at_the_save(folder):
    expected = clean_run()
    lay_files(folder)
    status, err = run(folder, SAVE_AND_QUIT, strace("fsync:error=ENOSPC:when=1"))
    expect(status == 0, f"the game did not go on to its normal end: {status} {err}")
    expect(read(folder, "VORNAL1.SAV") == OLD_SAVE, "the old save was not kept whole")
    expect(read(folder, "OPTIONS.DAT") == QUIT, "OPTIONS.DAT not written")
    expect(read(folder, "CHARACTR.BAK") == expected["CHARACTR.BAK"], "CHARACTR.BAK not complete")
    expect(not [n for n in os.listdir(folder) if n.startswith(".")], "a temporary file was left")


# --- file size limit ---

def case_file_size_limit(folder):
    # A name of 3000 letters makes the save and the hand-off larger than the 1 KiB allowed.
    lay_files(folder, "W" * 3000)
    status, err = run(folder, SAVE_AND_QUIT, ["bash", "-c", 'trap "" XFSZ; ulimit -f 1; exec "$0" "$@"'])
    expect(status == 1, f"not the fatal status: {status} {err}")
    expect("File too large: CHARACTR.BAK" in err, f"the message does not name the failure: {err!r}")
    expect(read(folder, "VORNAL1.SAV") == OLD_SAVE, "the old save was not kept whole")
    expect(read(folder, "OPTIONS.DAT") == QUIT, "OPTIONS.DAT not written")
    expect(read(folder, "CHARACTR.BAK") is None, "a half CHARACTR.BAK was left")
    expect(not [n for n in os.listdir(folder) if n.startswith(".")], "a temporary file was left")


# --- real small or read-only disks ---

class Tmpfs:
    def __init__(self, size):
        self.path = tempfile.mkdtemp(prefix="vornal-tmpfs-")
        result = subprocess.run(["mount", "-t", "tmpfs", "-o", f"size={size}", "tmpfs", self.path],
                                capture_output=True)
        if result.returncode != 0:
            os.rmdir(self.path)
            raise Skip("cannot mount a tmpfs here: " + result.stderr.decode(errors="replace").strip())

    def remount_read_only(self):
        subprocess.run(["mount", "-o", "remount,ro", self.path], check=True)

    def close(self):
        subprocess.run(["umount", self.path], check=False)
        shutil.rmtree(self.path, ignore_errors=True)


def started(folder, process):
    """Waits until start-up has read and deleted its files; the game then waits for a key."""
    deadline = time.monotonic() + 20
    while time.monotonic() < deadline:
        if read(folder, "CHARACTR.BAK") is None and read(folder, "GAMEDATA.TMP") is None:
            return
        expect(process.poll() is None, "the game ended at start-up")
        time.sleep(0.02)
    raise AssertionError("start-up did not finish")


def run_with_fault_after_start(folder, keys, fault):
    process = subprocess.Popen([COMBAT, "/KV_COMBAT"], cwd=folder, stdin=subprocess.PIPE,
                               stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, env=environment())
    try:
        started(folder, process)
        fault()
        _, err = process.communicate(keys, timeout=30)
    finally:
        if process.poll() is None:
            process.kill()
    return process.returncode, err.decode(errors="replace")


def names_hand_off_failure(reason, err):
    # Both hand-off files fail; the message names the one that failed last.
    return any(f"{reason}: {name}" in err for name in ("OPTIONS.DAT", "CHARACTR.BAK"))


def fill(folder):
    try:
        with open(os.path.join(folder, ".filler"), "wb", buffering=0) as f:
            while True:
                f.write(b"\0" * 4096)
    except OSError:
        pass  # full


def case_full_disk(_):
    disk = Tmpfs("64k")
    try:
        lay_files(disk.path)
        status, err = run_with_fault_after_start(disk.path, SAVE_AND_QUIT, lambda: fill(disk.path))
        expect(status == 1, f"not the fatal status: {status} {err}")
        expect(names_hand_off_failure("Disk full", err), f"the message does not name the failure: {err!r}")
        expect(read(disk.path, "VORNAL1.SAV") == OLD_SAVE, "the old save was not kept whole")
        expect(read(disk.path, "OPTIONS.DAT") == OLD_OPTIONS, "the old OPTIONS.DAT was not kept whole")
        expect(sorted(os.listdir(disk.path)) == [".filler", "OPTIONS.DAT", "VORNAL1.CFG", "VORNAL1.SAV"],
               f"files left: {os.listdir(disk.path)}")
    finally:
        disk.close()


def case_read_only_disk(_):
    disk = Tmpfs("1m")
    try:
        lay_files(disk.path)
        status, err = run_with_fault_after_start(disk.path, SAVE_AND_QUIT, disk.remount_read_only)
        expect(status == 1, f"not the fatal status: {status} {err}")
        expect(names_hand_off_failure("Disk is read-only", err), f"the message does not name the failure: {err!r}")
        expect(read(disk.path, "VORNAL1.SAV") == OLD_SAVE, "the old save was not kept whole")
        expect(read(disk.path, "OPTIONS.DAT") == OLD_OPTIONS, "the old OPTIONS.DAT was not kept whole")
        expect(visible_files(disk.path) == ["OPTIONS.DAT", "VORNAL1.CFG", "VORNAL1.SAV"],
               f"files left: {os.listdir(disk.path)}")
    finally:
        disk.close()


# --- an output that cannot be written ---

def case_output_to_dev_full(folder):
    if not os.path.exists("/dev/full"):
        raise Skip("no /dev/full")
    expected = clean_run()
    lay_files(folder)
    with open("/dev/full", "wb") as full:
        status, err = run(folder, SAVE_AND_QUIT, stdout=full)
    expect(status == 0, f"the game did not end normally: {status} {err}")
    for name in ("OPTIONS.DAT", "CHARACTR.BAK", "VORNAL1.SAV"):
        expect(read(folder, name) == expected[name], f"{name} differs from an undisturbed run")
    # And a fatal message that cannot be written still ends with the fatal status.
    lay_files(folder)
    os.remove(os.path.join(folder, "GAMEDATA.TMP"))
    with open("/dev/full", "wb") as full:
        result = subprocess.run([COMBAT, "/KV_COMBAT"], cwd=folder, stdin=subprocess.DEVNULL, stdout=full,
                                stderr=full, env=environment(), timeout=30)
    expect(result.returncode == 1, f"status {result.returncode}")
    expect(read(folder, "CHARACTR.BAK") == character(), "CHARACTR.BAK was touched")


CASES = {name[len("case_"):]: fn for name, fn in globals().items() if name.startswith("case_")}


def main():
    if len(sys.argv) != 2 or sys.argv[1] not in CASES:
        print("usage: write_faults_test.py " + "|".join(CASES), file=sys.stderr)
        return 2
    folder = tempfile.mkdtemp(prefix="vornal-faults-")
    try:
        CASES[sys.argv[1]](folder)
    except Skip as reason:
        print(f"SKIPPED: {reason}")
        return SKIPPED
    except AssertionError as failure:
        print(f"FAILED: {failure}")
        return 1
    finally:
        shutil.rmtree(folder, ignore_errors=True)
    print("passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
