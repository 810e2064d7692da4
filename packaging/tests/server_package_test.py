"""The host's Debian package, vornal-keeper-server, made by packaging/build-deb
beside the game's: its metadata and files, lintian's verdict, the systemd
unit as systemd-analyze rates it and as it fits the system user and the
host's options, the manual page, and the host started from the packages
unpacked with `dpkg -x`: a player signs up, sees the page and gets the game,
and SIGTERM, as systemd sends it, hangs the game up before the host ends."""

import base64
import glob
import gzip
import os
import re
import shlex
import shutil
import socket
import subprocess
import tempfile
import time
import unittest
import urllib.request

from installed_play import main

PACKAGE_DIR = os.environ["GAME_PACKAGE_DIR"]
VERSION = os.environ["GAME_VERSION"]
UNIT = "./usr/lib/systemd/system/zuvav-serve.service"
SYSUSERS = "./usr/lib/sysusers.d/vornal-keeper-server.conf"
HOST = "./usr/games/zuvav-serve"
FILES = {
    UNIT,
    SYSUSERS,
    HOST,
    "./usr/share/doc/vornal-keeper-server/README.md",
    "./usr/share/doc/vornal-keeper-server/changelog.gz",
    "./usr/share/doc/vornal-keeper-server/copyright",
    "./usr/share/man/man6/zuvav-serve.6.gz",
}
WAIT = 20  # seconds for the host to answer or the game to show itself


def package(name):
    found = glob.glob(os.path.join(PACKAGE_DIR, f"{name}_*.deb"))
    if len(found) != 1:
        raise AssertionError(f"expected one {name} package in {PACKAGE_DIR}, found {found}")
    return found[0]


def field(deb, name):
    return subprocess.run(["dpkg-deb", "-f", deb, name], check=True, capture_output=True, text=True).stdout.strip()


def unpacked(test):
    """Both packages unpacked into a fresh root, as dpkg would lay them out."""
    root = tempfile.mkdtemp(prefix="vornal-server-deb-")
    test.addCleanup(shutil.rmtree, root, ignore_errors=True)
    for name in ("vornal-keeper", "vornal-keeper-server"):
        subprocess.run(["dpkg", "-x", package(name), root], check=True)
    return root


def unit_settings(path):
    """The unit's settings by name, each with every value it is given."""
    settings = {}
    with open(path, encoding="utf-8") as unit:
        for line in unit:
            line = line.strip()
            if "=" in line and not line.startswith("#"):
                name, value = line.split("=", 1)
                settings.setdefault(name, []).append(value)
    return settings


class Package(unittest.TestCase):
    def test_the_metadata_names_the_host_its_version_and_the_game_it_needs(self):
        deb = package("vornal-keeper-server")
        self.assertEqual(field(deb, "Package"), "vornal-keeper-server")
        self.assertEqual(field(deb, "Version"), VERSION)
        self.assertEqual(field(deb, "Section"), "games")
        self.assertTrue(field(deb, "Description").startswith("host of the Vornal Keeper"))
        depends = [d.strip() for d in field(deb, "Depends").split(",")]
        self.assertIn(f"vornal-keeper (= {VERSION})", depends)
        self.assertIn("systemd | systemd-standalone-sysusers | systemd-sysusers", depends)
        names = {re.match(r"[a-z0-9.+-]+", d).group(0) for d in depends}
        self.assertLessEqual({"libc6", "libsodium23", "libsqlite3-0"}, names, depends)

    def test_it_holds_the_host_its_unit_its_user_and_its_documents_only(self):
        listing = subprocess.run(["dpkg-deb", "-c", package("vornal-keeper-server")], check=True,
                                 capture_output=True, text=True).stdout
        modes = {line.split()[-1]: line.split()[0] for line in listing.splitlines()}
        self.assertEqual({entry for entry in modes if not entry.endswith("/")}, FILES)
        self.assertEqual(modes[HOST], "-rwxr-xr-x")
        scripts = subprocess.run(["dpkg-deb", "-I", package("vornal-keeper-server")], check=True,
                                 capture_output=True, text=True).stdout
        for script in ("postinst", "prerm", "postrm"):
            self.assertRegex(scripts, rf"\d+ bytes,\s+\d+ lines\s+\*\s+{script}\s", script)

    @unittest.skipUnless(shutil.which("lintian"), "lintian is not installed")
    def test_lintian_finds_no_error_and_no_warning(self):
        scratch = tempfile.mkdtemp(prefix="vornal-lintian-")
        self.addCleanup(shutil.rmtree, scratch, ignore_errors=True)
        result = subprocess.run(["lintian", "--fail-on", "error,warning", package("vornal-keeper-server")],
                                capture_output=True, text=True, env=dict(os.environ, TMPDIR=scratch))
        findings = [line for line in result.stdout.splitlines() if re.match(r"^[EW]: ", line)]
        self.assertEqual(findings, [], result.stdout + result.stderr)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)

    def test_the_manual_page_renders_and_names_every_option_of_the_help(self):
        root = unpacked(self)
        page = os.path.join(root, "usr/share/man/man6/zuvav-serve.6.gz")
        environment = dict(os.environ, MANWIDTH="80", LC_ALL="C.UTF-8")
        shown = subprocess.run(["man", "--warnings", "-l", page], capture_output=True, text=True, env=environment)
        self.assertEqual(shown.returncode, 0, shown.stderr)
        self.assertEqual(shown.stderr, "")
        text = re.sub(r".\x08", "", shown.stdout)
        helped = subprocess.run([os.path.join(root, HOST), "--help"], check=True, capture_output=True,
                                text=True).stdout
        options = set(re.findall(r"^\s+(--[a-z-]+)", helped, re.MULTILINE))
        self.assertIn("--require-sandbox", options)
        for option in options:
            self.assertIn(option, text, option)
        self.assertIn(VERSION, text)


class Unit(unittest.TestCase):
    def test_systemd_analyze_rates_the_unit_ok(self):
        if not shutil.which("systemd-analyze"):
            self.skipTest("systemd-analyze is not installed")
        unit = os.path.join(unpacked(self), UNIT)
        # The threshold is in tenths: above 2.0 the command fails.
        rated = subprocess.run(["systemd-analyze", "security", "--offline=yes", "--threshold=20", unit],
                               capture_output=True, text=True)
        if "--offline" in rated.stderr and "unrecognized" in rated.stderr:
            self.skipTest(f"this systemd-analyze rates only loaded units: {rated.stderr}")
        self.assertEqual(rated.returncode, 0, rated.stdout + rated.stderr)
        verdict = rated.stdout.strip().splitlines()[-1]
        self.assertRegex(verdict, r"Overall exposure level for zuvav-serve\.service: (1\.\d|2\.0|0\.\d) OK", verdict)

    def test_the_unit_runs_the_host_as_the_user_made_at_install_on_its_state_folder(self):
        root = unpacked(self)
        settings = unit_settings(os.path.join(root, UNIT))
        with open(os.path.join(root, SYSUSERS), encoding="utf-8") as sysusers:
            users = [line.split() for line in sysusers if line.startswith("u ")]
        self.assertEqual(len(users), 1, users)
        self.assertEqual(settings["User"], [users[0][1]])
        self.assertEqual(settings["Group"], [users[0][1]])
        command = shlex.split(settings["ExecStart"][0])
        self.assertEqual(command[0], "/usr/games/zuvav-serve")
        data = command[command.index("--data") + 1]
        self.assertEqual(data, "/var/lib/" + settings["StateDirectory"][0])
        # The host's own stop: SIGTERM to it alone, and time for every hand-off.
        self.assertEqual(settings["KillMode"], ["mixed"])
        self.assertGreater(int(settings["TimeoutStopSec"][0]), 10 + 1)
        if shutil.which("systemd-sysusers"):
            made = subprocess.run(["systemd-sysusers", "--root", tempfile.gettempdir(), "--dry-run",
                                   os.path.join(root, SYSUSERS)], capture_output=True, text=True)
            self.assertEqual(made.returncode, 0, made.stderr)
            self.assertIn(f"Creating user '{users[0][1]}'", made.stdout + made.stderr)


def http(port, method, target, body=None, headers=None):
    request = urllib.request.Request(f"http://127.0.0.1:{port}{target}", data=body, method=method,
                                     headers={"Host": f"127.0.0.1:{port}", **(headers or {})})
    try:
        with urllib.request.urlopen(request, timeout=WAIT) as answer:
            return answer.status, dict(answer.headers), answer.read().decode()
    except urllib.error.HTTPError as refused:
        return refused.code, dict(refused.headers), refused.read().decode()


def game_output(port, cookie, wanted):
    """Opens the player's WebSocket as the page does and reads the game's
    output until `wanted` is in it; returns the output."""
    connection = socket.create_connection(("127.0.0.1", port), timeout=WAIT)
    key = base64.b64encode(os.urandom(16)).decode()
    connection.sendall((f"GET /play HTTP/1.1\r\nHost: 127.0.0.1:{port}\r\nOrigin: http://127.0.0.1:{port}\r\n"
                        f"Cookie: {cookie}\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                        f"Sec-WebSocket-Key: {key}\r\nSec-WebSocket-Version: 13\r\n\r\n").encode())
    received = b""
    while b"\r\n\r\n" not in received:
        received += connection.recv(4096)
    head, received = received.split(b"\r\n\r\n", 1)
    if not head.startswith(b"HTTP/1.1 101"):
        raise AssertionError(head.decode())
    # A masked text frame: the terminal's size, as the page sends first.
    message = b"r80 25"
    mask = os.urandom(4)
    connection.sendall(bytes([0x81, 0x80 | len(message)]) + mask + bytes(b ^ mask[i % 4] for i, b in enumerate(message)))
    output = b""
    deadline = time.monotonic() + WAIT
    while wanted.encode() not in output and time.monotonic() < deadline:
        chunk = connection.recv(65536)
        if not chunk:
            break
        received += chunk
        # Unframe what has arrived: server frames are not masked.
        while len(received) >= 2:
            length, start = received[1] & 0x7F, 2
            if length == 126:
                length, start = int.from_bytes(received[2:4], "big"), 4
            elif length == 127:
                length, start = int.from_bytes(received[2:10], "big"), 10
            if len(received) < start + length:
                break
            if received[0] & 0x0F == 0x2:
                output += received[start:start + length]
            received = received[start + length:]
    connection.close()
    return output.decode("utf-8", "replace")


class Host(unittest.TestCase):
    def test_the_unpacked_host_signs_a_player_up_shows_the_page_and_starts_the_game(self):
        root = unpacked(self)
        data = os.path.join(tempfile.mkdtemp(prefix="vornal-server-data-"), "data")
        self.addCleanup(shutil.rmtree, os.path.dirname(data), ignore_errors=True)
        command = shlex.split(unit_settings(os.path.join(root, UNIT))["ExecStart"][0])
        command[0] = os.path.join(root, command[0].lstrip("/"))
        command[command.index("--data") + 1] = data
        host = subprocess.Popen(command + ["--port", "0"], stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        self.addCleanup(host.stderr.close)
        self.addCleanup(host.stdout.close)
        self.addCleanup(lambda: host.poll() is None and host.kill())
        port = int(re.match(r"listening on \S+ port (\d+)", host.stdout.readline()).group(1))

        status, _, page = http(port, "GET", "/")
        self.assertEqual(status, 200)
        self.assertIn("<html", page.lower())
        status, headers, text = http(port, "POST", "/api/signup", b"name=Alda&password=aldas+password",
                                     {"Content-Type": "application/x-www-form-urlencoded",
                                      "Origin": f"http://127.0.0.1:{port}"})
        self.assertEqual(status, 200, text)
        cookie = headers["Set-Cookie"].split(";")[0]
        output = game_output(port, cookie, "Press any key")
        self.assertIn("Press any key", output)

        # As systemd stops the unit (KillMode=mixed): SIGTERM to the host alone.
        host.terminate()
        self.assertEqual(host.wait(timeout=WAIT * 2), 0)
        log = host.stderr.read()
        self.assertIn("games run in a sandbox", log)
        self.assertIn("game started for Alda", log)
        self.assertIn("hung up", log)
        self.assertIn("stopped: every game has ended", log)


if __name__ == "__main__":
    main()
