"""The keeper's `zuvav-serve accounts password NAME` on a real terminal
(tmux): the new password is asked twice with the echo off, the terminal's
settings are as they were afterwards, two passwords that differ change
nothing, and the player signs in with the new one."""

import os
import shutil
import signal
import subprocess
import sys
import tempfile
import unittest
import urllib.error
import urllib.parse
import urllib.request

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "tests", "e2e"))
from tmux_harness import TmuxSession  # noqa: E402

SERVE = os.environ["SERVE_BINARY"]
WAIT = 30


class WebHost:
    """The host on a data folder, for signing up and in over HTTP."""

    def __init__(self, data):
        self.process = subprocess.Popen([SERVE, "--data", data, "--port", "0"], stdout=subprocess.PIPE,
                                        stderr=subprocess.DEVNULL, text=True)
        self.origin = f"http://127.0.0.1:{int(self.process.stdout.readline().split()[-1])}"

    def post(self, target, name, password):
        body = urllib.parse.urlencode({"name": name, "password": password}).encode()
        request = urllib.request.Request(self.origin + target, data=body, method="POST", headers={
            "Origin": self.origin, "Content-Type": "application/x-www-form-urlencoded"})
        try:
            with urllib.request.urlopen(request) as response:
                return response.status
        except urllib.error.HTTPError as error:
            return error.code

    def stop(self):
        self.process.send_signal(signal.SIGTERM)
        self.process.wait(timeout=WAIT)
        self.process.stdout.close()


class AccountsPasswordOnATerminal(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="vk-keeper-")
        self.addCleanup(shutil.rmtree, self.folder, True)
        self.data = os.path.join(self.folder, "data")
        host = WebHost(self.data)
        try:
            self.assertEqual(host.post("/api/signup", "Alice", "old password"), 200)
        finally:
            host.stop()

    def session(self):
        session = TmuxSession(width=80, height=24)
        self.addCleanup(shutil.rmtree, session.home, True)
        self.addCleanup(session.close)
        return session

    def set_password(self, session, first, second):
        token = session.run(f"{SERVE} accounts --data {self.data} password Alice")
        session.wait_for("New password for Alice:", timeout=WAIT)
        session.type(first)
        session.press("Enter")
        session.wait_for("Again:", timeout=WAIT)
        session.type(second)
        session.press("Enter")
        return token

    def test_the_password_is_asked_twice_without_echo(self):
        session = self.session()
        token = self.set_password(session, "tiger tiger 1", "tiger tiger 1")
        self.assertEqual(session.wait_exit(token, timeout=WAIT), 0)
        screen = session.screen().text()
        self.assertIn("a new password for Alice", screen)
        self.assertNotIn("tiger", screen, "the password was echoed")
        before, after = session.stty(token)
        self.assertEqual(before, after, "the terminal's settings are back as they were")
        host = WebHost(self.data)
        try:
            self.assertEqual(host.post("/api/signin", "Alice", "old password"), 401)
            self.assertEqual(host.post("/api/signin", "Alice", "tiger tiger 1"), 200)
        finally:
            host.stop()

    def test_two_passwords_that_differ_change_nothing(self):
        session = self.session()
        token = self.set_password(session, "tiger tiger 1", "tiger tiger 2")
        self.assertEqual(session.wait_exit(token, timeout=WAIT), 1)
        self.assertIn("the two passwords differ", session.screen().text())
        host = WebHost(self.data)
        try:
            self.assertEqual(host.post("/api/signin", "Alice", "old password"), 200)
        finally:
            host.stop()


if __name__ == "__main__":
    result = unittest.main(exit=False).result
    sys.exit(0 if result.wasSuccessful() else 1)
