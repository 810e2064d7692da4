// The keeper's commands against a running host: `zuvav-serve accounts`
// lists, locks, unlocks, sets a password and removes, and the host hangs
// the player's game up (the character handed off) and ends their sessions
// without a restart.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import { test } from "node:test";
import * as flow from "./game_flow.mjs";
import { Player, accountsCommand, cookieOf, handedOff, postForm, reachableBy, request, signUp, startHost, waitUntil }
  from "./host_harness.mjs";

const signIn = (host, name, password) => postForm(host, "/api/signin", { name, password });
const sessionOf = async (host, cookie) => (await request(host, { target: "/api/session", headers: { Cookie: cookie } })).status;

async function playerInCombat(host, name) {
  const cookie = await signUp(host, name, `${name} password`);
  const player = await Player.open(host, cookie);
  await flow.newCharacter(player, `${name}Hero`);
  return { cookie, player };
}

// The keeper's word ends the game: the window is told, the character handed off.
async function closedByKeeper(host, player, name) {
  await player.waitNotice("closed");
  await player.closed;
  await waitUntil(() => host.log().includes(`game ended for ${name} (`), () => `${name}'s game ended:\n${host.log()}`);
  assert.ok(handedOff(host, name), `${name}'s character was handed off`);
}

test("lock, unlock and a new password reach a running host at once", async (t) => {
  const host = await startHost();
  t.after(() => host.stop());
  const { cookie, player } = await playerInCombat(host, "Alice");
  const { player: bystander } = await playerInCombat(host, "Bob");

  const listed = await accountsCommand(host, ["list"]);
  assert.equal(listed.status, 0, listed.errors);
  const today = new Date().toISOString().slice(0, 10);
  assert.equal(listed.out, `Alice\topen\t${today}\nBob\topen\t${today}\n`);

  const locked = await accountsCommand(host, ["lock", "alice"]);
  assert.equal(locked.status, 0, locked.errors);
  assert.match(locked.out, /^locked Alice/);
  await closedByKeeper(host, player, "Alice");
  assert.equal(await sessionOf(host, cookie), 401, "her session ended");
  assert.equal((await signIn(host, "Alice", "Alice password")).status, 403, "a locked account does not sign in");
  assert.equal((await signIn(host, "Alice", "wrong password")).status, 401, "only the right password learns of the lock");
  assert.match((await accountsCommand(host, ["list"])).out, /^Alice\tlocked\t/);

  assert.equal((await accountsCommand(host, ["unlock", "Alice"])).status, 0);
  const back = await signIn(host, "Alice", "Alice password");
  assert.equal(back.status, 200);
  const again = await Player.open(host, cookieOf(back));
  await flow.continueCharacter(again, "AliceHero");

  const changed = await accountsCommand(host, ["password", "Alice"], "a new secret\n");
  assert.equal(changed.status, 0, changed.errors);
  await closedByKeeper(host, again, "Alice");
  assert.equal(await sessionOf(host, cookieOf(back)), 401);
  assert.equal((await signIn(host, "Alice", "Alice password")).status, 401);
  assert.equal((await signIn(host, "Alice", "a new secret")).status, 200);

  assert.deepEqual(bystander.notices, [], "another player's game goes on");
  await flow.viewStats(bystander);
});

test("a removed account's game is put away and its name is new again", async (t) => {
  const host = await startHost();
  t.after(() => host.stop());
  const { cookie, player } = await playerInCombat(host, "Alda");
  await flow.save(player);
  const removed = await accountsCommand(host, ["remove", "Alda"]);
  assert.equal(removed.status, 0, removed.errors);
  await closedByKeeper(host, player, "Alda");
  assert.equal(await sessionOf(host, cookie), 401);
  assert.equal((await signIn(host, "Alda", "Alda password")).status, 401);
  assert.equal((await accountsCommand(host, ["list"])).out, "");

  // A newcomer of the same name starts afresh; the old game is set aside.
  const newcomer = await signUp(host, "Alda", "another password");
  const fresh = await Player.open(host, newcomer);
  t.after(() => fresh.drop());
  await flow.pastTitle(fresh);
  await fresh.waitFor("THERE IS NO CHARACTER IN THIS GAME YET.");
  const aside = fs.readdirSync(path.join(host.data, "removed"));
  assert.equal(aside.length, 1);
  assert.match(aside[0], /^Alda\.\d+$/);
  assert.ok(fs.existsSync(path.join(host.data, "removed", aside[0], "CHARACTR.BAK")));
});

test("wrong commands, unknown names and bad passwords change nothing", async (t) => {
  const host = await startHost();
  t.after(() => host.stop());
  await signUp(host, "Alice", "Alice password");
  const cases = [
    { words: [], status: 2, said: /accounts needs one of/ },
    { words: ["delete", "Alice"], status: 2, said: /accounts needs one of/ },
    { words: ["lock"], status: 2, said: /accounts needs one of/ },
    { words: ["list", "extra"], status: 2, said: /accounts needs one of/ },
    { words: ["lock", "Nobody"], status: 1, said: /no account is named Nobody/ },
    { words: ["remove", "../Alice"], status: 1, said: /no account is named so/ },
    { words: ["password", "Alice"], input: "short\n", status: 1, said: /8 to 128 characters/ },
    { words: ["password", "Alice"], input: "", status: 1, said: /./ },
  ];
  for (const c of cases) {
    const result = await accountsCommand(host, c.words, c.input ?? "");
    assert.equal(result.status, c.status, `${c.words}: ${result.errors}`);
    assert.match(result.errors, c.said, `${c.words}`);
  }
  assert.equal((await signIn(host, "Alice", "Alice password")).status, 200);
  const stray = await accountsCommand({ data: path.join(host.folder, "nowhere") }, ["list"]);
  assert.equal(stray.status, 1);
  assert.ok(!fs.existsSync(path.join(host.folder, "nowhere")), "no data folder is made");
});

// Run by root on a folder that the host's own user owns, the command works
// as that user, so that the files it makes are the host's.
test("the accounts command run by root acts as the data folder's owner", async (t) => {
  const nobody = 65534;
  if (process.getuid() !== 0) return t.skip("needs root");
  const host = await startHost();
  t.after(() => host.stop());
  await signUp(host, "Alice", "Alice password");
  await host.halt();
  if (!reachableBy(nobody, host.folder)) return t.skip(`another user cannot reach ${host.folder}`);
  execFileSync("chown", ["-R", `${nobody}:${nobody}`, host.folder]);
  for (const file of ["host.db-wal", "host.db-shm"]) fs.rmSync(path.join(host.data, file), { force: true });
  const listed = await accountsCommand(host, ["list"]);
  assert.equal(listed.status, 0, listed.errors);
  assert.match(listed.out, /^Alice\topen/);
  for (const file of fs.readdirSync(host.data)) {
    assert.equal(fs.statSync(path.join(host.data, file)).uid, nobody, `${file} belongs to the folder's owner`);
  }
});
