// No player reaches another's game: a table of what a second player tries
// (names, paths, cookies, origins), each of which must leave the first
// player's game and folder alone.
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { test } from "node:test";
import * as flow from "./game_flow.mjs";
import { Player, cookieOf, postForm, signUp, startHost } from "./host_harness.mjs";

function folderSnapshot(folder) {
  return fs.readdirSync(folder).sort().map((name) => `${name}:${fs.readFileSync(`${folder}/${name}`, "latin1")}`);
}

test("a second player cannot open the first player's game by any name, path or cookie", async (t) => {
  const host = await startHost();
  t.after(() => host.stop());
  const alice = await signUp(host, "Alice", "alices password");
  const bob = await signUp(host, "Bob", "bobs password");
  const aliceGame = await Player.open(host, alice);
  t.after(() => aliceGame.drop());
  await flow.newCharacter(aliceGame, "Heroine");
  await flow.save(aliceGame);
  await flow.fightOnce(aliceGame);
  const aliceToken = alice.split("=")[1];
  const [aliceSelector] = aliceToken.split(".");
  const bobToken = bob.split("=")[1];
  const flipped = aliceToken.slice(0, -1) + (aliceToken.endsWith("A") ? "B" : "A");
  // A session of Alice's that has been signed out.
  const stale = cookieOf(await postForm(host, "/api/signin", { name: "Alice", password: "alices password" }));
  await postForm(host, "/api/signout", {}, { cookie: stale });

  const attempts = [
    { what: "no cookie", cookie: null, status: 401 },
    { what: "the player's name as the cookie", cookie: "vk_session=Alice", status: 401 },
    { what: "a path as the cookie", cookie: "vk_session=../players/Alice", status: 401 },
    { what: "a token with one character changed", cookie: `vk_session=${flipped}`, status: 401 },
    { what: "her selector with his validator", cookie: `vk_session=${aliceSelector}.${bobToken.split(".")[1]}`, status: 401 },
    { what: "her selector alone", cookie: `vk_session=${aliceSelector}`, status: 401 },
    { what: "a signed-out token of hers", cookie: stale, status: 401 },
    { what: "his cookie and a forged one", cookie: `${bob}; vk_session=${flipped}`, status: 401 },
    { what: "a cookie of another name", cookie: `session=${aliceToken}`, status: 401 },
    { what: "her name in the path", cookie: bob, target: "/play/Alice", status: 404 },
    { what: "her name in the query", cookie: bob, target: "/play?name=Alice", status: 404 },
    { what: "a path up and over", cookie: bob, target: "/play/../players/Alice", status: 404 },
    { what: "an encoded path", cookie: bob, target: "/play%2f..%2fAlice", status: 404 },
    { what: "her folder as the path", cookie: bob, target: "/players/Alice", status: 404 },
    { what: "a foreign page with his cookie", cookie: bob, origin: "http://evil.example", status: 403 },
    { what: "no origin at all", cookie: bob, origin: null, status: 403 },
    { what: "a foreign name for the host", cookie: bob, origin: "http://evil.example:1", status: 403 },
  ];
  const before = folderSnapshot(host.playerFolder("Alice"));
  for (const attempt of attempts) {
    const error = await Player.open(host, attempt.cookie, {
      target: attempt.target ?? "/play",
      origin: attempt.origin === undefined ? host.origin : attempt.origin ?? "",
    }).then((p) => { p.drop(); return null; }, (e) => e);
    assert.ok(error, `${attempt.what}: opened a game`);
    assert.equal(error.status, attempt.status, attempt.what);
  }
  const signIns = [
    { name: "Alice", password: "bobs password" },
    { name: "alice ", password: "bobs password" },
    { name: "Bob", password: "alices password" },
  ];
  for (const fields of signIns) assert.equal((await postForm(host, "/api/signin", fields)).status, 401, JSON.stringify(fields));

  // His own cookie opens his own game, in his own folder.
  const bobGame = await Player.open(host, bob);
  t.after(() => bobGame.drop());
  await flow.pastTitle(bobGame);
  await bobGame.waitFor("THERE IS NO CHARACTER IN THIS GAME YET.");
  // His launcher locked his own folder (the menu cuts a long path short).
  assert.ok(fs.existsSync(path.join(host.playerFolder("Bob"), "ZUVAV.LCK")));
  await bobGame.press("n");
  await bobGame.waitFor("WHAT IS YOUR CHARACTER'S NAME?");
  await bobGame.press("Intruder");
  await bobGame.waitFor("Intruder_");

  // Her game goes on as it was: her key still reaches it, his never did.
  assert.deepEqual(aliceGame.notices, []);
  await flow.viewStats(aliceGame);
  await aliceGame.waitFor("Heroine");
  assert.ok(!aliceGame.text().includes("Intruder"));
  assert.deepEqual(folderSnapshot(host.playerFolder("Alice")), before);
  assert.deepEqual(fs.readdirSync(`${host.data}/players`).sort(), ["Alice", "Bob"]);
});
