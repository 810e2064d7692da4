"""Playing over ssh: a private OpenSSH server on a loopback port, set up as
serve/README.md's "Over ssh" says, with `zuvav-serve ssh` as the shared
account's ForceCommand. A player signs in on the terminal with the account
made on the web page (a wrong password is refused first), plays a fight,
saves and quits; a command asked for by the client is never run; a closed
connection hands the character off. Skipped, with the reason, where no ssh
server can be started."""

import os
import pwd
import shlex
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time
import unittest
import urllib.request

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "tests", "e2e"))
from tmux_harness import TmuxSession  # noqa: E402

SERVE = os.environ["SERVE_BINARY"]
SKIP = 77
WAIT = 30


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def wait_for_sshd(port, process, timeout=WAIT):
    """True once `process` answers on the port with an ssh greeting. A port
    picked free may be taken by another test's server before sshd binds it;
    then sshd ends, or the greeting is not ssh's, and the caller tries
    another port."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if process.poll() is not None:
            return False
        try:
            with socket.create_connection(("127.0.0.1", port), timeout=1) as connection:
                connection.settimeout(5)
                greeting = connection.recv(4)
                if greeting == b"SSH-" and process.poll() is None:
                    return True
                return False
        except OSError:
            time.sleep(0.05)
    return False


def wait_until(check, what, timeout=WAIT):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if check():
            return
        time.sleep(0.05)
    raise AssertionError(f"timed out waiting for {what}")


class SshHost:
    """The web host (for the account) and sshd with the ForceCommand, in one temporary folder."""

    def __init__(self):
        self.folder = tempfile.mkdtemp(prefix="vk-ssh-")
        self.data = os.path.join(self.folder, "data")
        self.processes = []

    def close(self):
        for process in reversed(self.processes):
            if process.poll() is None:
                process.send_signal(signal.SIGTERM)
                try:
                    process.wait(timeout=WAIT)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait()
        shutil.rmtree(self.folder, ignore_errors=True)

    def start_web_host(self):
        process = subprocess.Popen([SERVE, "--data", self.data, "--port", "0"], stdout=subprocess.PIPE,
                                   stderr=subprocess.DEVNULL, text=True)
        self.processes.append(process)
        line = process.stdout.readline()
        self.web_port = int(line.split()[-1])

    def sign_up(self, name, password):
        origin = f"http://127.0.0.1:{self.web_port}"
        body = f"name={name}&password={password.replace(' ', '+')}".encode()
        request = urllib.request.Request(origin + "/api/signup", data=body, method="POST", headers={
            "Origin": origin, "Content-Type": "application/x-www-form-urlencoded"})
        with urllib.request.urlopen(request) as response:
            assert response.status == 200

    def start_sshd(self):
        """Returns None once sshd listens, else why it cannot be had here."""
        sshd = shutil.which("sshd", path="/usr/sbin:/usr/local/sbin:" + os.environ.get("PATH", ""))
        keygen = shutil.which("ssh-keygen")
        if not sshd or not keygen or not shutil.which("ssh"):
            return "no OpenSSH server and client (Debian's openssh-server and openssh-client)"
        host_key = os.path.join(self.folder, "host_key")
        self.client_key = os.path.join(self.folder, "client_key")
        for key in (host_key, self.client_key):
            subprocess.run([keygen, "-q", "-t", "ed25519", "-N", "", "-f", key], check=True)
        authorized = os.path.join(self.folder, "authorized_keys")
        shutil.copyfile(self.client_key + ".pub", authorized)
        self.user = pwd.getpwuid(os.getuid()).pw_name
        # sshd's privilege separation folder, where a machine without a
        # running sshd lacks it. It stays afterwards, as the system's own
        # sshd leaves it: the sshd of another run of the suite at the same
        # time (the sanitized one beside this one, or another checkout's)
        # may be using it.
        if os.getuid() == 0:
            os.makedirs("/run/sshd", mode=0o755, exist_ok=True)
        why = "no answer"
        for _ in range(5):  # a port picked free can be taken before sshd binds it
            self.port = free_port()
            config = os.path.join(self.folder, "sshd_config")
            with open(config, "w") as f:
                f.write(f"""Port {self.port}
ListenAddress 127.0.0.1
HostKey {host_key}
PidFile {self.folder}/sshd.pid
AuthorizedKeysFile {authorized}
AllowUsers {self.user}
PasswordAuthentication no
KbdInteractiveAuthentication no
PermitRootLogin prohibit-password
UsePAM no
StrictModes no
PermitUserEnvironment no
AcceptEnv LANG
DisableForwarding yes
PermitTunnel no
PermitTTY yes
ForceCommand {SERVE} ssh --data {self.data}
""")
            process = subprocess.Popen([sshd, "-D", "-e", "-f", config], stdout=subprocess.DEVNULL,
                                       stderr=subprocess.PIPE, text=True)
            self.processes.append(process)
            if wait_for_sshd(self.port, process):
                return None
            if process.poll() is None:
                process.kill()
            process.wait()
            why = process.stderr.read() or "no answer"
            if "Address already in use" not in why:
                break
        return "sshd would not start here: " + why

    def ssh_command(self, *remote):
        known = os.path.join(self.folder, "known_hosts")
        return " ".join(["ssh", "-F", "/dev/null", "-tt", "-p", str(self.port), "-i", self.client_key,
                         "-o", "IdentitiesOnly=yes", "-o", "StrictHostKeyChecking=no",
                         "-o", f"UserKnownHostsFile={known}", "-o", "LogLevel=ERROR",
                         f"{self.user}@127.0.0.1", *remote])

    def player_file(self, name, file):
        return os.path.join(self.data, "players", name, file)


class SshTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.host = SshHost()
        try:
            cls.host.start_web_host()
            cls.host.sign_up("Alice", "alices password")
            cls.host.sign_up("Bea", "beas password")
            why = cls.host.start_sshd()
        except BaseException:
            cls.host.close()
            raise
        if why:
            cls.host.close()
            raise unittest.SkipTest(why)

    @classmethod
    def tearDownClass(cls):
        cls.host.close()

    def session(self):
        session = TmuxSession(width=80, height=25)
        self.addCleanup(shutil.rmtree, session.cwd, True)
        self.addCleanup(shutil.rmtree, session.marker_dir, True)
        self.addCleanup(session.close)
        return session

    def sign_in(self, session, name, password):
        prompts = session.screen().text().count("Name:")
        session.wait_for(lambda s: s.text().count("Name:") > prompts, timeout=WAIT, what="a name prompt")
        session.type(name)
        session.press("Enter")
        session.wait_for("Password:", timeout=WAIT)
        session.type(password)
        session.press("Enter")

    def new_character(self, session, name):
        """From the title to the command loop of the first fight."""
        session.wait_for("Press any key to continue", timeout=WAIT)
        session.type(" ")
        session.wait_for("(N) NEW CHARACTER", timeout=WAIT)
        session.type("n")
        session.wait_for("WHAT IS YOUR CHARACTER'S NAME?", timeout=WAIT)
        session.type(name)
        session.wait_for(name + "_", timeout=WAIT)
        session.press("Enter")
        session.wait_for("CHOOSE A CLASS", timeout=WAIT)
        session.type("1")
        session.wait_for("BEFORE YOUR FIRST FIGHT", timeout=WAIT)  # the rules of a fight, once
        session.type(" ")
        session.wait_for(lambda s: "MESSAGE BOX" in s.text() and "PRESS ANY KEY" in s.text(), timeout=WAIT,
                         what="the first fight")
        session.type(" ")
        session.wait_for(lambda s: "PRESS ANY KEY" not in s.text(), timeout=WAIT, what="the command loop")

    def test_a_player_signs_in_on_the_terminal_and_plays(self):
        session = self.session()
        token = session.run(self.host.ssh_command())
        self.sign_in(session, "Alice", "wrong password")
        screen = session.wait_for("Wrong name or password.", timeout=WAIT)
        self.assertNotIn("wrong password", screen.text(), "the password was echoed")
        self.sign_in(session, "alice", "alices password")
        self.new_character(session, "Rover")
        session.type("s")
        wait_until(lambda: os.path.exists(self.host.player_file("Alice", "VORNAL1.SAV")), "the save")
        session.type("q")
        self.assertEqual(session.wait_exit(token, timeout=WAIT), 0)
        with open(self.host.player_file("Alice", "OPTIONS.DAT"), "rb") as f:
            self.assertTrue(f.read().startswith(b'"QUIT"'))
        with open(self.host.player_file("Alice", "CHARACTR.BAK"), "rb") as f:
            self.assertTrue(f.read().startswith(b'"Rover"'))

    def test_a_command_asked_for_by_the_client_is_never_run(self):
        session = self.session()
        token = session.run(self.host.ssh_command(shlex.quote("cat /etc/passwd; echo RAN'-'IT")))
        session.wait_for("Name:", timeout=WAIT)
        session.press("C-c")
        session.wait_exit(token, timeout=WAIT)
        text = session.screen().text()
        self.assertNotIn("root:", text)
        self.assertNotIn("RAN-IT", text)

    def test_a_closed_connection_hands_the_character_off(self):
        options = self.host.player_file("Bea", "OPTIONS.DAT")
        session = self.session()
        session.run(self.host.ssh_command())
        self.sign_in(session, "Bea", "beas password")
        self.new_character(session, "Wanderer")
        self.assertFalse(os.path.exists(options))
        session.hang_up()
        wait_until(lambda: os.path.exists(options), "the hand-off after the hang-up")
        with open(options, "rb") as f:
            self.assertTrue(f.read().startswith(b'"QUIT"'))


if __name__ == "__main__":
    result = unittest.main(exit=False).result
    if not result.wasSuccessful():
        sys.exit(1)
    if result.skipped and result.testsRun == len(result.skipped):
        sys.exit(SKIP)
