// Signing up and in against the real host: the rules, the refusals, the
// rate limits, device cookies, and what reaches the disk and the log.
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import { test } from "node:test";
import * as flow from "./game_flow.mjs";
import { Player, cookieOf, deviceCookieOf, postForm, request, serveBinary, signUp, startHost } from "./host_harness.mjs";

// Argon2id hashes (libsodium's least cost) of "Whom password" and "Bob password".
const kWhomHash = "$argon2id$v=19$m=8,t=1,p=1$3phZJ1Itn+4MGtYRJpPS+g$xIwlgd6zwlAUOWt2Fp8W7OUHVJ52B4AexLdnFr2NrgA";
const kBobHash = "$argon2id$v=19$m=8,t=1,p=1$X7owCa40gAFZtWBl/gCHHw$SIwb2CXIomkYs1iE1iYNN3C40TrG+pZiq5jf53xk628";
const kDatabaseFiles = ["host.db", "host.db-shm", "host.db-wal"];

test("a player signs up, signs in with the right password only, and signs out", async (t) => {
  const host = await startHost();
  t.after(() => host.stop());
  const signedUp = await postForm(host, "/api/signup", { name: "  Alice ", password: "correct horse" });
  assert.equal(signedUp.status, 200);
  assert.equal(signedUp.body, "Alice");
  const [cookie, device] = signedUp.headers["set-cookie"];
  assert.match(cookie, /^vk_session=[A-Za-z0-9_-]{22}\.[A-Za-z0-9_-]{43}; Path=\/; Max-Age=\d+; HttpOnly; SameSite=Strict$/);
  assert.match(device,
    /^vk_device=[A-Za-z0-9_-]{22}\.[A-Za-z0-9_-]{43}; Path=\/api\/signin; Max-Age=31536000; HttpOnly; SameSite=Strict$/);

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
  assert.deepEqual(fs.readdirSync(host.data).sort(), [...kDatabaseFiles, "host.lock", "players"]);
});

test("the database holds hashes only, private to the host, and the log no secret", async (t) => {
  const host = await startHost();
  t.after(() => host.stop());
  const response = await postForm(host, "/api/signup", { name: "Alice", password: "hunter2hunter2" });
  await postForm(host, "/api/signin", { name: "Alice", password: "wrongwrong" });
  const stored = kDatabaseFiles.map((file) => fs.readFileSync(path.join(host.data, file), "latin1")).join("");
  assert.match(stored, /\$argon2id\$v=19\$m=\d+,t=\d+,p=1\$/);
  for (const file of kDatabaseFiles) assert.equal(fs.statSync(path.join(host.data, file)).mode & 0o777, 0o600, file);
  assert.equal(fs.statSync(host.data).mode & 0o777, 0o700);
  assert.equal(fs.statSync(host.playerFolder("Alice")).mode & 0o777, 0o700);
  const secrets = ["hunter2hunter2", "wrongwrong", cookieOf(response).split(".")[1], deviceCookieOf(response).split(".")[1]];
  for (const secret of secrets) {
    assert.ok(!stored.includes(secret), `the database holds ${secret}`);
    assert.ok(!host.log().includes(secret), `the log holds ${secret}`);
  }
});

test("a restart signs no one out, also after the host was killed", async (t) => {
  const host = await startHost();
  t.after(() => host.stop());
  const alice = await signUp(host, "Alice", "password1");
  await host.restart();
  assert.equal((await request(host, { target: "/api/session", headers: { Cookie: alice } })).body, "Alice");
  // Killed at once after Bob's sign-up was answered: what was answered is kept.
  const bob = await signUp(host, "Bob", "password2");
  host.child.kill("SIGKILL");
  await host.exited;
  await host.restart();
  for (const [cookie, name] of [[alice, "Alice"], [bob, "Bob"]]) {
    assert.equal((await request(host, { target: "/api/session", headers: { Cookie: cookie } })).body, name);
  }
  assert.equal((await postForm(host, "/api/signin", { name: "Bob", password: "password2" })).status, 200);
  const player = await Player.open(host, alice);
  t.after(() => player.drop());
  await player.waitFor(flow.kTitle);
});

// Names taken before the launcher's rules grew tighter (it refuses the
// question mark now): the accounts file of an older host moves into the
// database at the first start, and such a player still signs in and plays,
// while a new name must follow today's rules.
test("an older host's accounts file moves into the database, and its players sign in and play", async (t) => {
  const file = `vornal-keeper accounts 1\nWho?\t${kWhomHash}\nBob\t${kBobHash}\n`;
  const host = await startHost([], {
    prepare(data) {
      fs.mkdirSync(path.join(data, "players", "Who?"), { recursive: true, mode: 0o700 });
      fs.chmodSync(data, 0o700);
      fs.writeFileSync(path.join(data, "accounts"), file, { mode: 0o600 });
    },
  });
  t.after(() => host.stop());
  assert.match(host.log(), /moved 2 accounts from the accounts file into the database/);
  assert.ok(!fs.existsSync(path.join(host.data, "accounts")));
  assert.equal(fs.readFileSync(path.join(host.data, "accounts.bak"), "utf8"), file);
  await host.restart();
  assert.match(host.log(), /listening on .* 2 accounts/);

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

// What the host refuses to start with, and says so: nothing is written over.
test("a damaged database or accounts file stops the host at start", async (t) => {
  const cases = [
    { what: "a database that is text", file: "host.db", content: "not a database at all, but long enough to be read ".repeat(4),
      said: /host\.db: .*not a database/ },
    { what: "a damaged accounts file", file: "accounts", content: "vornal-keeper accounts 1\nAlice password1\n",
      said: /accounts: line 2: no tab/ },
  ];
  for (const c of cases) {
    const folder = fs.mkdtempSync(path.join(process.env.TMPDIR ?? "/tmp", "vk-damaged-"));
    t.after(() => fs.rmSync(folder, { recursive: true, force: true }));
    fs.writeFileSync(path.join(folder, c.file), c.content, { mode: 0o600 });
    const child = spawn(serveBinary(), ["--data", folder, "--port", "0"], { stdio: ["ignore", "pipe", "pipe"] });
    let errors = "";
    child.stderr.on("data", (chunk) => { errors += chunk; });
    const code = await new Promise((resolve) => child.on("exit", resolve));
    assert.equal(code, 1, c.what);
    assert.match(errors, c.said, c.what);
    assert.equal(fs.readFileSync(path.join(folder, c.file), "utf8"), c.content, `${c.what} is left as it was`);
  }
});

// A stranger sends wrong passwords for Alice's name from 11 addresses: the
// name is shut for browsers that have never signed in as Alice, but not
// for hers, which signs in at once.
test("no stranger locks a player out of a browser that has signed in as them", async (t) => {
  const host = await startHost();
  t.after(() => host.stop());
  const signedUp = await postForm(host, "/api/signup", { name: "Alice", password: "password1" }, { localAddress: "127.0.0.2" });
  const device = deviceCookieOf(signedUp);
  assert.ok(device);
  const answers = [];
  for (let i = 3; i <= 13; ++i) {
    const answer = await postForm(host, "/api/signin", { name: "Alice", password: `guess${i}` }, { localAddress: `127.0.0.${i}` });
    answers.push(answer.status);
  }
  assert.deepEqual(answers, [...Array(10).fill(401), 429]);
  const fresh = await postForm(host, "/api/signin", { name: "Alice", password: "password1" }, { localAddress: "127.0.0.14" });
  assert.equal(fresh.status, 429, "a browser without her device cookie waits");
  const owner = await postForm(host, "/api/signin", { name: "Alice", password: "password1" },
    { localAddress: "127.0.0.2", cookie: device });
  assert.equal(owner.status, 200, owner.body);
  assert.match(host.log(), /sign-in Alice from 127\.0\.0\.2 \(a known browser\)/);
  const renewed = deviceCookieOf(owner);
  assert.ok(renewed && renewed !== device, "each sign-in gives a new device cookie");
  const stale = await postForm(host, "/api/signin", { name: "Alice", password: "password1" }, { cookie: device });
  assert.equal(stale.status, 429, "the device cookie it replaced counts for nothing");
  const wrongName = await signUp(host, "Bob", "password2", { localAddress: "127.0.0.15" });
  assert.ok(wrongName);
  const forBob = await postForm(host, "/api/signin", { name: "Alice", password: "password1" },
    { localAddress: "127.0.0.15", cookie: renewed.replace("vk_device=", "vk_device=x") });
  assert.equal(forBob.status, 429, "a forged cookie is no device cookie");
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
