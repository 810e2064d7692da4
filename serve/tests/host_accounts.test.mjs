// Signing up and in against the real host: the rules, the refusals, the
// rate limits, and what reaches the disk and the log.
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { test } from "node:test";
import * as flow from "./game_flow.mjs";
import { Player, cookieOf, postForm, request, signUp, startHost } from "./host_harness.mjs";

test("a player signs up, signs in with the right password only, and signs out", async (t) => {
  const host = await startHost();
  t.after(() => host.stop());
  const signedUp = await postForm(host, "/api/signup", { name: "  Alice ", password: "correct horse" });
  assert.equal(signedUp.status, 200);
  assert.equal(signedUp.body, "Alice");
  const cookie = signedUp.headers["set-cookie"][0];
  assert.match(cookie, /^vk_session=[A-Za-z0-9_-]{22}\.[A-Za-z0-9_-]{43}; Path=\/; Max-Age=\d+; HttpOnly; SameSite=Strict$/);

  const wrong = [
    { name: "Alice", password: "correct horsE" },
    { name: "Alice", password: "" },
    { name: "Alicia", password: "correct horse" },
    { name: "Nobody", password: "whatever1" },
  ];
  for (const fields of wrong) {
    const answer = await postForm(host, "/api/signin", fields);
    assert.equal(answer.status, 401, JSON.stringify(fields));
    assert.equal(answer.body, "Wrong name or password.");
    assert.equal(answer.headers["set-cookie"], undefined);
  }
  const signedIn = await postForm(host, "/api/signin", { name: "aLiCe", password: "correct horse" });
  assert.equal(signedIn.status, 200);
  assert.equal(signedIn.body, "Alice", "a name in another case is the same player");
  const session = cookieOf(signedIn);
  assert.equal((await request(host, { target: "/api/session", headers: { Cookie: session } })).body, "Alice");

  const out = await postForm(host, "/api/signout", {}, { cookie: session });
  assert.equal(out.status, 200);
  assert.match(out.headers["set-cookie"][0], /^vk_session=; Path=\/; Max-Age=0;/);
  assert.equal((await request(host, { target: "/api/session", headers: { Cookie: session } })).status, 401);
  assert.equal((await request(host, { target: "/api/session", headers: { Cookie: cookieOf(signedUp) } })).status, 200,
    "signing out ends that session only");
});

test("names and passwords that break the rules are refused before any folder is made", async (t) => {
  const host = await startHost();
  t.after(() => host.stop());
  await signUp(host, "Alice", "password1");
  const refused = [
    [{ name: "../Alice", password: "password1" }, 400],
    [{ name: "..", password: "password1" }, 400],
    [{ name: ".", password: "password1" }, 400],
    [{ name: ".hidden", password: "password1" }, 400],
    [{ name: "a/b", password: "password1" }, 400],
    [{ name: "a\\b", password: "password1" }, 400],
    [{ name: "/tmp/x", password: "password1" }, 400],
    [{ name: "quote\"d", password: "password1" }, 400],
    [{ name: "x".repeat(21), password: "password1" }, 400],
    [{ name: "   ", password: "password1" }, 400],
    [{ name: "nul\0x", password: "password1" }, 400],
    [{ name: "caf\u00e9", password: "password1" }, 400],
    [{ name: "Bob", password: "short" }, 400],
    [{ name: "Bob", password: "x".repeat(129) }, 400],
    [{ name: "Bob", password: "tab\tinside" }, 400],
    [{ name: "ALICE", password: "password1" }, 409],
    [{ name: "alice", password: "password2" }, 409],
    [{ password: "password1" }, 400],
  ];
  for (const [fields, status] of refused) {
    const answer = await postForm(host, "/api/signup", fields);
    assert.equal(answer.status, status, JSON.stringify(fields));
    assert.equal(answer.headers["set-cookie"], undefined);
  }
  assert.deepEqual(fs.readdirSync(path.join(host.data, "players")), ["Alice"]);
  assert.deepEqual(fs.readdirSync(host.data).sort(), ["accounts", "host.lock", "players"]);
});

test("the accounts file holds hashes only, private to the host, and the log no secret", async (t) => {
  const host = await startHost();
  t.after(() => host.stop());
  const response = await postForm(host, "/api/signup", { name: "Alice", password: "hunter2hunter2" });
  await postForm(host, "/api/signin", { name: "Alice", password: "wrongwrong" });
  const accounts = path.join(host.data, "accounts");
  const text = fs.readFileSync(accounts, "utf8");
  assert.match(text, /^vornal-keeper accounts 1\nAlice\t\$argon2id\$v=19\$m=\d+,t=\d+,p=1\$[^\n]+\n$/);
  assert.equal(fs.statSync(accounts).mode & 0o777, 0o600);
  assert.equal(fs.statSync(host.data).mode & 0o777, 0o700);
  assert.equal(fs.statSync(host.playerFolder("Alice")).mode & 0o777, 0o700);
  const token = cookieOf(response).split("=")[1];
  for (const secret of ["hunter2hunter2", "wrongwrong", token]) {
    assert.ok(!text.includes(secret));
    assert.ok(!host.log().includes(secret), `the log holds ${secret}`);
  }
});

// Names taken before the launcher's rules grew tighter (it refuses the
// question mark now): the host still reads its accounts and the player
// still signs in and plays, while a new name must follow today's rules.
test("an account whose name the sign-up rule now refuses still loads, signs in and plays", async (t) => {
  const host = await startHost();
  t.after(() => host.stop());
  await signUp(host, "Whom", "Whom password");
  await signUp(host, "Bob", "Bob password");
  await host.halt();
  const accounts = path.join(host.data, "accounts");
  fs.writeFileSync(accounts, fs.readFileSync(accounts, "utf8").replace("\nWhom\t", "\nWho?\t"));
  fs.renameSync(host.playerFolder("Whom"), host.playerFolder("Who?"));
  await host.restart();

  const signedIn = await postForm(host, "/api/signin", { name: " wHO? ", password: "Whom password" });
  assert.equal(signedIn.status, 200, signedIn.body);
  assert.equal(signedIn.body, "Who?");
  const player = await Player.open(host, cookieOf(signedIn));
  t.after(() => player.drop());
  await flow.pastTitle(player);
  await player.waitFor("(N) NEW CHARACTER");
  assert.ok(fs.existsSync(path.join(host.playerFolder("Who?"), "ZUVAV.LCK")), "the game runs in the player's folder");
  assert.equal((await postForm(host, "/api/signin", { name: "Bob", password: "Bob password" })).status, 200);
  const again = await postForm(host, "/api/signup", { name: "Why?", password: "Why password" });
  assert.equal(again.status, 400, "a new name follows the rules as they stand");
  assert.ok(!fs.existsSync(host.playerFolder("Why?")));
});

test("sign-in attempts are limited per name and per address", async (t) => {
  const host = await startHost();
  t.after(() => host.stop());
  await signUp(host, "Alice", "password1");
  let status = 0;
  let tries = 0;
  while (tries < 12) {
    ++tries;
    status = (await postForm(host, "/api/signin", { name: "Alice", password: "guess" + tries })).status;
    if (status === 429) break;
  }
  assert.equal(status, 429);
  assert.equal(tries, 11, "ten tries per name, then a refusal");
  const right = await postForm(host, "/api/signin", { name: "Alice", password: "password1" });
  assert.equal(right.status, 429, "even the right password waits for the window");

  // The same address trying many names runs out too.
  let refusedAt = 0;
  for (let i = 0; i < 40 && refusedAt === 0; ++i) {
    if ((await postForm(host, "/api/signin", { name: `Guess${i}`, password: "password1" })).status === 429) refusedAt = i;
  }
  assert.ok(refusedAt > 0 && refusedAt <= 30, `the address was refused after ${refusedAt} names`);
});

test("forms from another page, of the wrong kind or malformed are refused", async (t) => {
  const host = await startHost();
  t.after(() => host.stop());
  const fields = { name: "Alice", password: "password1" };
  const attempts = [
    { origin: "http://evil.example", status: 403 },
    { origin: null, status: 403 },
    { origin: `http://localhost:${host.port + 1}`, status: 403 },
  ];
  for (const { origin, status } of attempts) {
    assert.equal((await postForm(host, "/api/signup", fields, { origin })).status, status, `${origin}`);
  }
  const asJson = await request(host, {
    method: "POST", target: "/api/signup", body: JSON.stringify(fields),
    headers: { Origin: host.origin, "Content-Type": "application/json" },
  });
  assert.equal(asJson.status, 415);
  const malformed = await request(host, {
    method: "POST", target: "/api/signup", body: "name=%zz&password=x",
    headers: { Origin: host.origin, "Content-Type": "application/x-www-form-urlencoded" },
  });
  assert.equal(malformed.status, 400);
  const tooLarge = await request(host, {
    method: "POST", target: "/api/signup", body: `name=a&password=${"x".repeat(5000)}`,
    headers: { Origin: host.origin, "Content-Type": "application/x-www-form-urlencoded" },
  });
  assert.equal(tooLarge.status, 413);
  const hugeHeader = await request(host, { target: "/", headers: { "X-Junk": "j".repeat(9000) } });
  assert.equal(hugeHeader.status, 431);
  assert.equal(fs.readdirSync(path.join(host.data, "players")).length, 0);
  assert.equal((await request(host, { target: "/" })).status, 200, "the host still answers");
});

test("the page and its terminal come from the host itself, and nothing else is served", async (t) => {
  const host = await startHost();
  t.after(() => host.stop());
  const page = await request(host, { target: "/" });
  assert.equal(page.status, 200);
  assert.match(page.headers["content-security-policy"], /default-src 'none'; script-src 'self'/);
  assert.match(page.headers["content-security-policy"], /frame-ancestors 'none'/);
  for (const src of page.body.matchAll(/(?:src|href)="([^"]+)"/g)) {
    assert.ok(src[1].startsWith("/"), `the page loads ${src[1]} from elsewhere`);
    assert.equal((await request(host, { target: src[1] })).status, 200, src[1]);
  }
  for (const target of ["/../accounts", "/accounts", "/players/Alice/CHARACTR.BAK", "/%2e%2e/accounts", "/index.html/..",
    "//etc/passwd", "/app.js?x", "/api/session/../../accounts"]) {
    assert.equal((await request(host, { target })).status, 404, target);
  }
});
