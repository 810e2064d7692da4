// Every game in its sandbox: the host starts a probe in place of the
// launcher, which tries what a game must and must not reach (another
// player's folder, the host's files, the rest of the machine, the network,
// the host's process, more processes and files than its limits), and the
// real game still plays where the kernel has no Landlock.
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import { test } from "node:test";
import * as flow from "./game_flow.mjs";
import { Player, serveBinary, signUp, startHost } from "./host_harness.mjs";

const probe = process.env.SANDBOX_PROBE;
const withoutLandlock = process.env.WITHOUT_LANDLOCK;
// The kernel counts no processes for root: as root, the host runs as
// nobody, in a folder of nobody's.
const kNobody = 65534;
const asAnotherUser = process.getuid() === 0
  ? {
      runAs: ["setpriv", `--reuid=${kNobody}`, `--regid=${kNobody}`, "--clear-groups"],
      prepare(data) { fs.chownSync(path.dirname(data), kNobody, kNobody); },
    }
  : {};
const denied = /^denied (EACCES|EPERM)$/;

// Why the host cannot run as that other user here (its build out of
// nobody's reach, say), or nothing when it can.
function cannotRunAsAnotherUser() {
  if (!asAnotherUser.runAs) return null;
  const tried = spawnSync(asAnotherUser.runAs[0], [...asAnotherUser.runAs.slice(1), serveBinary(), "--help"]);
  const probed = spawnSync(asAnotherUser.runAs[0], [...asAnotherUser.runAs.slice(1), probe, "--version"]);
  // The host follows the probe's path to its real folder, to let it run.
  const found = spawnSync(asAnotherUser.runAs[0], [...asAnotherUser.runAs.slice(1), "realpath", probe]);
  if (tried.status === 0 && probed.status === 0 && found.status === 0) return null;
  return `zuvav-serve or the probe cannot run as nobody here: ${tried.stderr}${probed.stderr}${found.stderr}`;
}

function landlockVersion(host) {
  const match = /games run in a sandbox \(Landlock version (\d+)\)/.exec(host.log());
  return match ? Number(match[1]) : 0;
}

// Signs `name` up, gives the probe its checks and returns what it printed, by check.
async function probeAs(host, name, checks) {
  const cookie = await signUp(host, name, `${name} password`);
  fs.writeFileSync(path.join(host.playerFolder(name), "PROBE.TXT"), `${checks.join("\n")}\n`);
  const player = await Player.open(host, cookie, { columns: 160, rows: 60 });
  await player.waitFor("PROBE DONE");
  const results = new Map();
  for (const row of player.rows()) {
    const match = /^(.*): (\S.*)$/.exec(row.trim());
    if (match) results.set(match[1], match[2]);
  }
  player.press("\r");  // the probe reads its terminal a line at a time
  await player.closed;
  return results;
}

test("a game reaches its own folder and the game's files, and nothing of other players, the host or the machine", async (t) => {
  const unreachable = cannotRunAsAnotherUser();
  if (unreachable) return t.skip(unreachable);
  const host = await startHost(["--zuvav", probe], asAnotherUser);
  t.after(() => host.stop());
  const abi = landlockVersion(host);
  if (abi === 0) return t.skip(`no Landlock in this kernel: ${host.log()}`);
  await signUp(host, "Alice", "alices password");
  fs.writeFileSync(path.join(host.playerFolder("Alice"), "SECRET.TXT"), "hers\n");
  const hostFiles = fs.readdirSync(host.data).filter((entry) => entry !== "players");
  assert.ok(hostFiles.length > 0, "the host keeps files of its own in its data folder");

  const cases = [
    // Its own folder.
    ["write MINE.TXT", "allowed"],
    ["read MINE.TXT", "allowed"],
    ["list .", "allowed"],
    // What the game needs: the libraries, terminfo, its own program.
    ["read /lib/terminfo/x/xterm-256color", "allowed"],
    [`run ${fs.realpathSync(probe)}`, "allowed"],
    // Another player's folder.
    ["read ../Alice/SECRET.TXT", denied],
    ["write ../Alice/SECRET.TXT", denied],
    ["write ../Alice/NEW.TXT", denied],
    ["list ../Alice", denied],
    ["list ..", denied],
    // The host's own files: accounts, sessions, locks.
    ...hostFiles.flatMap((entry) => [[`read ../../${entry}`, denied], [`write ../../${entry}`, denied]]),
    ["write ../../NEW.TXT", denied],
    ["list ../..", denied],
    // Its own game's recording, kept beside the players' folders.
    ["list ../../recordings/Bob", denied],
    ["write ../../recordings/Bob/20261225-000000.cast", denied],
    // The rest of the machine.
    ["read /etc/passwd", denied],
    [`write ${host.folder}/ESCAPE.TXT`, denied],
    ["run /bin/sh", denied],
    ["no-new-privs", "1"],
    ["files", "61 opened, then denied EMFILE"],
  ];
  // Newer Landlock versions wall off TCP (4) and signals to processes outside the game (6).
  if (abi >= 4) cases.push([`connect ${host.port}`, denied]);
  if (abi >= 6) cases.push(["signal-parent", denied]);

  const results = await probeAs(host, "Bob", cases.map(([check]) => check));
  for (const [check, wanted] of cases) {
    const got = results.get(check);
    if (wanted instanceof RegExp) assert.match(got ?? "", wanted, check);
    else assert.equal(got, wanted, check);
  }
  assert.equal(fs.readFileSync(path.join(host.playerFolder("Alice"), "SECRET.TXT"), "utf8"), "hers\n");
  assert.deepEqual(fs.readdirSync(host.playerFolder("Alice")), ["SECRET.TXT"]);
  assert.ok(!fs.existsSync(path.join(host.data, "NEW.TXT")));
  assert.ok(!fs.existsSync(path.join(host.folder, "ESCAPE.TXT")));
});

test("a game cannot start more processes than its limit, whatever the other games run", async (t) => {
  const unreachable = cannotRunAsAnotherUser();
  if (unreachable) return t.skip(unreachable);
  const host = await startHost(["--zuvav", probe], asAnotherUser);
  t.after(() => host.stop());
  if (!/each with at most 8 processes/.test(host.log())) {
    return t.skip(`no user namespaces here, so processes are counted for the host's user as a whole: ${host.log()}`);
  }
  // Two games at once, each counted on its own: the probe is one of its 8.
  const [first, second] = await Promise.all([
    probeAs(host, "Carol", ["processes"]),
    probeAs(host, "Dave", ["processes"]),
  ]);
  assert.equal(first.get("processes"), "7 started, then denied EAGAIN");
  assert.equal(second.get("processes"), "7 started, then denied EAGAIN");
});

test("without Landlock the host says so once and the game plays; with --require-sandbox it refuses to start", async (t) => {
  const host = await startHost([], { runAs: [withoutLandlock] });
  t.after(() => host.stop());
  const game = await Player.open(host, await signUp(host, "Erin", "erins password"));
  t.after(() => game.drop());
  await flow.pastTitle(game);
  await game.waitFor("(N) NEW CHARACTER");
  const second = await Player.open(host, await signUp(host, "Finn", "finns password"));
  t.after(() => second.drop());
  await flow.pastTitle(second);
  assert.equal(host.log().match(/this kernel has no Landlock/g)?.length, 1, host.log());

  const refused = await startHost(["--require-sandbox"], { runAs: [withoutLandlock] }).then(
    (started) => { started.stop(); return null; },
    (error) => error,
  );
  assert.ok(refused, "a host that requires the sandbox started without it");
  assert.match(refused.message, /ended \(1\) before listening/);
  assert.match(refused.message, /no Landlock to wall the games in/);
});
