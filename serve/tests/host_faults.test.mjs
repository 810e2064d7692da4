// A request never stops the host: with players/ out of the host's reach,
// a file in its place, or a full disk, a sign-up is answered 500 with a
// short sentence (the log says why), leaves no folder and no account, and
// every other player's game goes on.
import assert from "node:assert/strict";
import { execFileSync, spawnSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { test } from "node:test";
import * as flow from "./game_flow.mjs";
import { Player, postForm, reachableBy, request, serveBinary, signUp, startHost } from "./host_harness.mjs";

const kNobody = 65534;
const isRoot = process.getuid() === 0;

async function playerInCombat(host, name) {
  const cookie = await signUp(host, name, `${name} password`);
  const player = await Player.open(host, cookie);
  await flow.newCharacter(player, `${name}Hero`);
  return { cookie, player };
}

// The sign-up fails whole, and the host goes on as before.
async function signUpFails(host, bystander, name) {
  const answer = await postForm(host, "/api/signup", { name, password: "password1" });
  assert.equal(answer.status, 500, answer.body);
  assert.match(answer.body, /log tells why/);
  assert.equal(answer.headers["set-cookie"], undefined);
  assert.equal((await request(host, { target: "/" })).status, 200, "the host still answers");
  await flow.viewStats(bystander);
}

// Then, once the fault is mended, the same name signs up: no account was
// stored for it, and no folder is left in the way.
async function signUpWorks(host, name) {
  assert.ok(!fs.existsSync(host.playerFolder(name)), "no folder is left for the account that was not stored");
  const answer = await postForm(host, "/api/signup", { name, password: "password1" });
  assert.equal(answer.status, 200, answer.body);
  assert.ok(fs.statSync(host.playerFolder(name)).isDirectory());
}

// As root the host runs as nobody, for whom a folder of root's is out of
// reach; any other user cannot read a folder of mode 0 either.
test("players/ out of the host's reach fails the sign-up, not the host", async (t) => {
  const runAs = isRoot ? ["setpriv", `--reuid=${kNobody}`, `--regid=${kNobody}`, "--clear-groups"] : [];
  if (isRoot) {
    const probe = spawnSync(runAs[0], [...runAs.slice(1), serveBinary(), "--help"]);
    if (probe.status !== 0) return t.skip(`zuvav-serve cannot run as another user here: ${probe.stderr}`);
    if (!reachableBy(kNobody, os.tmpdir())) return t.skip(`another user cannot reach ${os.tmpdir()}`);
  }
  const host = await startHost([], {
    runAs,
    prepare(data) {
      fs.mkdirSync(path.join(data, "players"), { recursive: true, mode: 0o700 });
      fs.chmodSync(data, 0o700);
      if (isRoot) execFileSync("chown", ["-R", `${kNobody}:${kNobody}`, path.dirname(data)]);
    },
  });
  t.after(() => host.stop());
  const { player: bystander } = await playerInCombat(host, "Bob");
  const players = path.join(host.data, "players");
  if (isRoot) execFileSync("chown", ["root:root", players]);
  fs.chmodSync(players, 0o000);
  if (!isRoot && fs.readdirSync(players, { throwIfNoEntry: false }) !== undefined) {
    try {
      fs.readdirSync(players);
      fs.chmodSync(players, 0o700);
      return t.skip("this user reads folders of mode 0");
    } catch {
      // unreadable, as wanted
    }
  }
  await signUpFails(host, bystander, "Alice");
  assert.match(host.log(), /sign-up failed: .*players\/Alice.*Permission denied/);
  fs.chmodSync(players, 0o700);
  if (isRoot) execFileSync("chown", [`${kNobody}:${kNobody}`, players]);
  await signUpWorks(host, "Alice");
});

test("a file in place of players/ fails the sign-up and the game's start, not the host", async (t) => {
  const host = await startHost();
  t.after(() => host.stop());
  const { player: bystander } = await playerInCombat(host, "Bob");
  const alice = await signUp(host, "Alice", "Alice password");
  const players = path.join(host.data, "players");
  fs.renameSync(players, `${players}.moved`);
  fs.writeFileSync(players, "not a folder");
  await signUpFails(host, bystander, "Carol");
  const refused = await Player.open(host, alice);
  await refused.waitNotice("failed");
  await refused.closed;
  fs.rmSync(players);
  fs.renameSync(`${players}.moved`, players);
  await signUpWorks(host, "Carol");
});

// A small tmpfs as the data folder, filled up while the host runs.
test("a full disk fails the sign-up and leaves nothing half made", async (t) => {
  if (!isRoot) return t.skip("mounting a small file system needs root");
  let mounted = null;
  const host = await startHost([], {
    prepare(data) {
      fs.mkdirSync(data, { recursive: true });
      const result = spawnSync("mount", ["-t", "tmpfs", "-o", "size=4m,mode=0700", "tmpfs", data]);
      if (result.status === 0) mounted = data;
    },
  });
  t.after(async () => {
    await host.halt();
    if (mounted) spawnSync("umount", [mounted]);
    await host.stop();
  });
  if (!mounted) return t.skip("no tmpfs can be mounted here");
  const { player: bystander } = await playerInCombat(host, "Bob");
  const filler = path.join(host.data, "filler");
  const chunk = Buffer.alloc(64 * 1024, 0x41);
  const fd = fs.openSync(filler, "w");
  try {
    for (;;) fs.writeSync(fd, chunk);
  } catch (error) {
    assert.equal(error.code, "ENOSPC");
  } finally {
    fs.closeSync(fd);
  }
  await signUpFails(host, bystander, "Alice");
  assert.match(host.log(), /failed: .*(full|No space left)/);
  fs.rmSync(filler);
  await signUpWorks(host, "Alice");
});
