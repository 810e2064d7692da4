// The host's limits and faults, each against the real host: a full host,
// the idle timeout, a closed tab, SIGTERM, a second window of the same
// player, what a hostile player may send (oversized frames, binary junk,
// floods of keys, storms of resizes) and too many connections. A game that
// is put away hands its character off as "QUIT".
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import net from "node:net";
import path from "node:path";
import { test } from "node:test";
import * as flow from "./game_flow.mjs";
import { Player, handedOff, request, signUp, startHost, waitUntil } from "./host_harness.mjs";

const gameEnded = (host, name) =>
  waitUntil(() => host.log().includes(`game ended for ${name} (`), () => `the end of ${name}'s game in:\n${host.log()}`);

// A player in the fights with a new character.
async function playerInCombat(host, name) {
  const cookie = await signUp(host, name, `${name} password`);
  const player = await Player.open(host, cookie);
  await flow.newCharacter(player, `${name}Hero`);
  return { cookie, player };
}

test("a full host tells the next player so and seats them once a game has ended", async (t) => {
  const host = await startHost(["--max-games", "1"]);
  t.after(() => host.stop());
  const { player: alice } = await playerInCombat(host, "Alice");
  const bob = await signUp(host, "Bob", "Bob password");
  const refused = await Player.open(host, bob);
  await refused.waitNotice("full");
  assert.equal((await refused.closed).code, 1000);
  await flow.viewStats(alice);
  await alice.close();
  await gameEnded(host, "Alice");
  const seated = await Player.open(host, bob);
  t.after(() => seated.drop());
  await seated.waitFor(flow.kTitle);
});

test("a game without a key for the idle time is put away and its window told", async (t) => {
  const host = await startHost(["--idle-seconds", "2"]);
  t.after(() => host.stop());
  const { player } = await playerInCombat(host, "Alice");
  await player.waitNotice("idle");
  await player.closed;
  await gameEnded(host, "Alice");
  assert.ok(handedOff(host, "Alice"));
  assert.match(host.log(), /game ended for Alice \(exit status 0, hung up\)/);
});

test("closing the tab hangs the game up and the character is found again", async (t) => {
  const host = await startHost();
  t.after(() => host.stop());
  const { cookie, player } = await playerInCombat(host, "Alice");
  await player.drop();
  await gameEnded(host, "Alice");
  assert.ok(handedOff(host, "Alice"));
  const again = await Player.open(host, cookie);
  t.after(() => again.drop());
  await flow.continueCharacter(again, "AliceHero");
});

test("SIGTERM hangs every game up, waits for the hand-offs and ends the host", async (t) => {
  const host = await startHost();
  t.after(() => host.stop());
  const { player: alice } = await playerInCombat(host, "Alice");
  const { player: bob } = await playerInCombat(host, "Bob");
  host.child.kill("SIGTERM");
  await alice.waitNotice("stopping");
  await bob.waitNotice("stopping");
  assert.deepEqual(await host.exited, { code: 0, signal: null });
  assert.ok(handedOff(host, "Alice") && handedOff(host, "Bob"));
  assert.match(host.log(), /game ended for Alice .*hung up/);
  assert.match(host.log(), /game ended for Bob .*hung up/);
  assert.match(host.log(), /stopped: every game has ended/);
});

test("a second window of the same player takes the game over once it is handed off", async (t) => {
  const host = await startHost();
  t.after(() => host.stop());
  const { cookie, player: first } = await playerInCombat(host, "Alice");
  const second = await Player.open(host, cookie);
  t.after(() => second.drop());
  await first.waitNotice("taken");
  await first.closed;
  await second.waitNotice("waiting");
  await flow.continueCharacter(second, "AliceHero");
  const log = host.log();
  assert.ok(log.indexOf("game ended for Alice (exit status 0, hung up)") < log.lastIndexOf("game started for Alice"),
    "the first game ended before the second began");
  assert.equal(log.match(/game started for Alice/g).length, 2);
});

// The game's folder held by another launcher, as a game of the same player
// over ssh holds it: the window is told so, and once that game has ended
// the next window plays.
test("a game open elsewhere is told to its window, and plays once the other game has ended", async (t) => {
  const host = await startHost();
  t.after(() => host.stop());
  const cookie = await signUp(host, "Alice", "Alice password");
  const holder = spawn("flock", ["--nonblock", path.join(host.playerFolder("Alice"), "ZUVAV.LCK"),
    "sh", "-c", "echo held; exec cat"], { stdio: ["pipe", "pipe", "inherit"] });
  const released = new Promise((resolve) => holder.on("exit", resolve));
  t.after(() => { holder.kill(); return released; });
  await new Promise((resolve, reject) => {
    holder.stdout.on("data", (chunk) => { if (`${chunk}`.includes("held")) resolve(); });
    holder.on("exit", (code) => reject(new Error(`flock ended (${code}) before it held the lock`)));
  });
  const refused = await Player.open(host, cookie);
  assert.match(await refused.waitNotice("elsewhere"), /open elsewhere/);
  await refused.closed;
  assert.match(host.log(), /game ended for Alice \(exit status 3\)/);
  holder.stdin.end();
  await released;
  const player = await Player.open(host, cookie);
  t.after(() => player.drop());
  await player.waitFor(flow.kTitle);
  assert.ok(!player.notices.some((n) => n.startsWith("elsewhere:")));
});

// What a hostile player sends ends only their own connection; the other
// player's game answers its keys throughout.
test("oversized frames, binary junk and unknown messages close only the sender's connection", async (t) => {
  const host = await startHost();
  t.after(() => host.stop());
  const { player: bystander } = await playerInCombat(host, "Bob");
  const mallory = await signUp(host, "Mallory", "Mallory password");
  const messages = [
    { what: "an oversized frame", send: (p) => p.send(`k${"x".repeat(5000)}`), code: 1009 },
    { what: "a binary message", send: (p) => p.send(Buffer.from([0x6b, 0xff, 0x00, 0x1b])), code: 1007 },
    { what: "an unknown kind", send: (p) => p.send("xyz"), code: 1008 },
    { what: "a size out of bounds", send: (p) => p.send("r0 0"), code: 1008 },
    { what: "text that is not UTF-8", send: (p) => p.socket._sender.sendFrame(
      [Buffer.from([0x81, 0x82, 0, 0, 0, 0, 0x6b, 0xff])], () => {}), code: 1007 },
  ];
  for (const message of messages) {
    const player = await Player.open(host, mallory);
    await player.waitFor(flow.kTitle);
    message.send(player);
    const { code } = await player.closed;
    assert.equal(code, message.code, message.what);
    await waitUntil(() => host.log().split("game ended for Mallory").length - 1 === messages.indexOf(message) + 1,
      () => `Mallory's game ended after ${message.what}:\n${host.log()}`);
    await flow.viewStats(bystander);
  }
  // Raw junk on the socket: instead of a request, and after a WebSocket opening.
  const junk = [Buffer.from("\x00\xff\xfe junk \r\n\r\n"), Buffer.alloc(20000, 0x41), Buffer.from("GET / HTTP/9.9\r\n\r\n")];
  for (const bytes of junk) {
    const answer = await new Promise((resolve) => {
      const socket = net.connect(host.port, "127.0.0.1", () => socket.end(bytes));
      let text = "";
      socket.on("data", (chunk) => { text += chunk; });
      socket.on("close", () => resolve(text));
      socket.on("error", () => resolve(text));
    });
    assert.ok(answer === "" || /^HTTP\/1\.1 4\d\d /.test(answer), `junk answered with ${answer.slice(0, 40)}`);
  }
  assert.equal((await request(host, { target: "/" })).status, 200);
  await flow.viewStats(bystander);
});

test("a flood of keys and a storm of resizes slow only the player who sends them", async (t) => {
  const host = await startHost();
  t.after(() => host.stop());
  const { player: flooder } = await playerInCombat(host, "Mallory");
  const { player: bystander } = await playerInCombat(host, "Bob");
  // 100 KB of keys that are no command (25 times what the host queues for a
  // game), and 2000 resizes, as fast as the socket takes them.
  for (let i = 0; i < 100; ++i) flooder.press("x".repeat(1000));
  for (let i = 0; i < 2000; ++i) flooder.send(i % 2 ? "r60 20" : "r120 40");
  flooder.resize(80, 25);
  await flow.viewStats(bystander);
  // Every key reached the flooder's own game in order, and the last size holds.
  flooder.press("v");
  await flooder.waitFor("CHARACTER STATS", 60000);
  flooder.press("\x1b");
  await flooder.waitGone("CHARACTER STATS");
  assert.ok(!flooder.text().includes("WINDOW TOO SMALL"));
  assert.deepEqual(flooder.notices, []);
  assert.ok(!bystander.text().includes("xxxx"));
});

test("a key sent after a resize meets the resized screen, however quickly it follows", async (t) => {
  const host = await startHost();
  t.after(() => host.stop());
  const { player } = await playerInCombat(host, "Alice");
  // Too small, then large enough at once: the game drops keys typed at its
  // notice, so a size held back would swallow the V.
  for (let i = 0; i < 5; ++i) {
    player.send("r60 20");
    player.send("r80 25");
    await flow.viewStats(player);
  }
  assert.ok(!player.text().includes("WINDOW TOO SMALL"));
});

test("connections beyond the host's bound are closed at once and the rest are served", async (t) => {
  // One game: at most 2 x 1 + 64 = 66 connections at a time, here from six
  // addresses (14 each, within a visitor's 16); a long deadline for the
  // headers, so that only the bound closes any.
  const host = await startHost(["--max-games", "1", "--header-seconds", "60"]);
  t.after(() => host.stop());
  const bound = 66;
  const sockets = [];
  t.after(() => sockets.forEach((s) => s.destroy()));
  for (let i = 0; i < bound + 14; ++i) {
    const socket = net.connect({ port: host.port, host: "127.0.0.1", localAddress: `127.0.0.${10 + (i % 6)}` });
    socket.gone = false;
    socket.on("close", () => { socket.gone = true; });
    socket.on("error", () => {});
    await new Promise((resolve) => socket.on("connect", resolve));
    sockets.push(socket);
  }
  const closed = () => sockets.flatMap((s, i) => (s.gone ? [i] : []));
  await waitUntil(() => closed().length === 14, () => `14 connections closed, not ${closed().length}`);
  assert.deepEqual(closed(), [...Array(14).keys()], "the oldest gave way to the newest");
  // A request past the bound is served: the oldest left gives way to it.
  assert.equal((await request(host, { target: "/" })).status, 200);
  await waitUntil(() => sockets[14].gone, () => "the oldest left closed for the request");
  assert.equal(closed().length, 15);
});
