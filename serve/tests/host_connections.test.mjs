// One client cannot shut the door: the host holds at most 16 connections
// of one visitor that are not yet in a game, closes a request whose headers
// or body do not come within the deadline, and at its total lets the
// oldest connection not in a game give way to a new one. Signed-in games
// never give way. Each loopback address 127.0.0.x is a visitor of its own.
import assert from "node:assert/strict";
import net from "node:net";
import { test } from "node:test";
import * as flow from "./game_flow.mjs";
import { Player, postForm, request, signUp, startHost, waitUntil } from "./host_harness.mjs";

const kWaitingPerVisitor = 16;

// A raw connection from the address that sends `bytes` and notes when the host closes it.
function rawConnection(host, localAddress, bytes) {
  const socket = net.connect({ port: host.port, host: "127.0.0.1", localAddress });
  socket.answer = "";
  socket.gone = false;
  socket.on("connect", () => socket.write(bytes));
  socket.on("data", (chunk) => { socket.answer += chunk; });
  socket.on("error", () => {});
  socket.on("close", () => { socket.gone = true; });
  socket.connected = new Promise((resolve) => socket.on("connect", resolve));
  return socket;
}

const halfRequest = (host) => `GET / HTTP/1.1\r\nHost: 127.0.0.1:${host.port}\r\nX-Pad: `;

// An attacker holding `count` requests whose headers never end, from each of
// its addresses, opening each one the host closes again at once, until calmed.
function attack(host, addresses, count) {
  const attacker = { pressing: true, open: new Set(), opened: 0 };
  const openOne = (localAddress) => {
    if (!attacker.pressing) return;
    const socket = rawConnection(host, localAddress, halfRequest(host));
    ++attacker.opened;
    attacker.open.add(socket);
    socket.on("close", () => {
      attacker.open.delete(socket);
      setImmediate(() => openOne(localAddress));
    });
  };
  for (const address of addresses) for (let i = 0; i < count; ++i) openOne(address);
  attacker.calm = () => { attacker.pressing = false; };
  attacker.stop = () => {
    attacker.calm();
    for (const socket of attacker.open) socket.destroy();
  };
  return attacker;
}

// Alice from her own address, in the fights.
async function alicePlaying(host) {
  const localAddress = "127.0.0.4";
  const cookie = await signUp(host, "Alice", "Alice password", { localAddress });
  const player = await Player.open(host, cookie, { localAddress });
  await flow.newCharacter(player, "AliceHero");
  return { cookie, player, localAddress };
}

// The player's game answers, then a second window of theirs takes it over and plays on.
async function keepsAndReopens(host, alice) {
  await flow.viewStats(alice.player);
  const again = await Player.open(host, alice.cookie, { localAddress: alice.localAddress });
  await alice.player.waitNotice("taken");
  await alice.player.closed;
  await flow.continueCharacter(again, "AliceHero");
  alice.player = again;
}

test("470 half-open requests from one address leave the page to a visitor and the game to a player, 10 of 10 times",
  async (t) => {
    const host = await startHost();
    t.after(() => host.stop());
    const alice = await alicePlaying(host);
    t.after(() => alice.player.drop());
    for (let round = 0; round < 10; ++round) {
      const attacker = attack(host, ["127.0.0.2"], 470);
      t.after(() => attacker.stop());
      await waitUntil(() => attacker.opened >= 470 + 100, () => `the attacker's connections, ${attacker.opened} opened`);
      const page = await request(host, { target: "/", localAddress: "127.0.0.3" });
      assert.equal(page.status, 200, `round ${round}`);
      await keepsAndReopens(host, alice);
      attacker.calm();
      await waitUntil(() => attacker.open.size <= kWaitingPerVisitor,
        () => `at most ${kWaitingPerVisitor} of the attacker's connections held, not ${attacker.open.size}`);
      attacker.stop();
    }
  });

test("at the host's total the biggest holder's oldest connections give way; games never", async (t) => {
  // Two games: at most 2 x 2 + 64 = 68 connections, here wanted by 150 from ten addresses.
  const host = await startHost(["--max-games", "2"]);
  t.after(() => host.stop());
  const alice = await alicePlaying(host);
  t.after(() => alice.player.drop());
  const addresses = Array.from({ length: 10 }, (_, i) => `127.0.1.${i + 1}`);
  const attacker = attack(host, addresses, 15);
  t.after(() => attacker.stop());
  await waitUntil(() => attacker.opened >= 150 + 100, () => `the attacker's connections, ${attacker.opened} opened`);

  assert.equal((await request(host, { target: "/", localAddress: "127.0.0.3" })).status, 200);
  const bobCookie = await signUp(host, "Bob", "Bob password", { localAddress: "127.0.0.5" });
  const bob = await Player.open(host, bobCookie, { localAddress: "127.0.0.5" });
  t.after(() => bob.drop());
  await bob.waitFor(flow.kTitle);
  await keepsAndReopens(host, alice);
  attacker.calm();
  await waitUntil(() => attacker.open.size <= 68 - 2, () => `the attacker held ${attacker.open.size} connections`);
  await flow.viewStats(alice.player);
});

test("a visitor beyond its bound closes its own oldest connections, and its newest request is answered", async (t) => {
  const host = await startHost(["--header-seconds", "60"]);
  t.after(() => host.stop());
  const other = rawConnection(host, "127.0.0.3", halfRequest(host));
  await other.connected;
  const sockets = [];
  t.after(() => [other, ...sockets].forEach((s) => s.destroy()));
  for (let i = 0; i < kWaitingPerVisitor + 4; ++i) {
    sockets.push(rawConnection(host, "127.0.0.2", halfRequest(host)));
    await sockets.at(-1).connected;
  }
  await waitUntil(() => sockets.filter((s) => s.gone).length === 4, () => "four of the visitor's connections closed");
  assert.deepEqual(sockets.flatMap((s, i) => (s.gone ? [i] : [])), [0, 1, 2, 3], "the oldest four");
  assert.ok(sockets.every((s) => s.answer === ""), "closed without an answer");
  assert.equal((await request(host, { target: "/", localAddress: "127.0.0.2" })).status, 200);
  await waitUntil(() => sockets[4].gone, () => "the fifth closed for the newest");
  assert.ok(!other.gone, "another visitor's connection is not touched");
});

test("a request whose headers or body do not come within the deadline is closed, unanswered", async (t) => {
  const host = await startHost(["--header-seconds", "1"]);
  t.after(() => host.stop());
  const slow = [
    rawConnection(host, "127.0.0.2", halfRequest(host)),
    rawConnection(host, "127.0.0.2", `POST /api/signin HTTP/1.1\r\nHost: 127.0.0.1:${host.port}\r\n` +
      "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: 100\r\n\r\nname=Al"),
  ];
  t.after(() => slow.forEach((s) => s.destroy()));
  await Promise.all(slow.map((s) => s.connected));
  await waitUntil(() => slow.every((s) => s.gone), () => "both slow requests closed");
  assert.deepEqual(slow.map((s) => s.answer), ["", ""]);
  // A request that comes whole is answered, and a form in time works as ever.
  assert.equal((await request(host, { target: "/", localAddress: "127.0.0.2" })).status, 200);
  assert.equal((await postForm(host, "/api/signin", { name: "Nobody", password: "wrong password" })).status, 401);
});

test("behind the proxy each request counts under the visitor it names; from anyone else that name is ignored",
  async (t) => {
    const host = await startHost(["--proxy", "127.0.0.1", "--header-seconds", "60"]);
    t.after(() => host.stop());
    const wrongSignIn = (localAddress, forwarded) => request(host, {
      method: "POST", target: "/api/signin", localAddress, body: "name=Nobody&password=wrong+password",
      headers: { Origin: host.origin, "Content-Type": "application/x-www-form-urlencoded",
        ...(forwarded ? { "X-Forwarded-For": forwarded } : {}) },
    });
    assert.equal((await wrongSignIn("127.0.0.1", "198.51.100.7, 203.0.113.5")).status, 401);
    assert.equal((await wrongSignIn("127.0.0.2", "203.0.113.9")).status, 401);
    assert.match(host.log(), /sign-in failed from 203\.0\.113\.5\n/);
    assert.match(host.log(), /sign-in failed from 127\.0\.0\.2\n/);
    assert.doesNotMatch(host.log(), /198\.51\.100\.7|203\.0\.113\.9/);
    const unnamed = await wrongSignIn("127.0.0.1", null);
    assert.equal(unnamed.status, 400);
    assert.match(host.log(), /a request from the proxy names no visitor/);

    // Requests whose bodies never come, held through the proxy for two visitors.
    const bodiless = (forwarded) => rawConnection(host, "127.0.0.1", `POST /api/signin HTTP/1.1\r\n` +
      `Host: 127.0.0.1:${host.port}\r\nX-Forwarded-For: ${forwarded}\r\nContent-Length: 100\r\n\r\n`);
    const first = [];
    const second = [];
    t.after(() => [...first, ...second].forEach((s) => s.destroy()));
    for (let i = 0; i < kWaitingPerVisitor + 4; ++i) {
      first.push(bodiless("203.0.113.5"));
      if (i < 5) second.push(bodiless("203.0.113.6"));
    }
    await Promise.all([...first, ...second].map((s) => s.connected));
    await waitUntil(() => first.filter((s) => s.gone).length === 4, () => "four of the first visitor's closed");
    assert.ok(second.every((s) => !s.gone), "the second visitor's are not touched");
  });
