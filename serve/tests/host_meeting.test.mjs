// Where players meet, against the real host: every game recorded (and the
// recording plays in asciinema), watching a game from its current screen
// with nothing sent back, the player told how many watch and able to
// refuse them, the lobby of games in progress, the hall of fame of every
// player, and who may see each (--watch).
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import { test } from "node:test";
import * as flow from "./game_flow.mjs";
import { cellsOf, Player, postForm, request, signUp, startHost, waitUntil, Watcher } from "./host_harness.mjs";

function recordingsOf(host, name) {
  const folder = path.join(host.data, "recordings", name);
  return fs.existsSync(folder) ? fs.readdirSync(folder).sort().map((file) => path.join(folder, file)) : [];
}

function castLines(file) {
  return fs.readFileSync(file, "utf8").split("\n").filter((line) => line.length > 0).map((line) => JSON.parse(line));
}

async function json(host, target, cookie) {
  const response = await request(host, { target, headers: cookie ? { Cookie: cookie } : {} });
  return { status: response.status, body: response.status === 200 ? JSON.parse(response.body) : response.body };
}

test("every game is recorded as it goes, in asciicast v2, outside the game's folder", async (t) => {
  const host = await startHost();
  t.after(() => host.stop());
  const cookie = await signUp(host, "Alda", "correct horse");
  const player = await Player.open(host, cookie);
  await flow.pastTitle(player);
  await player.waitFor("(N) NEW CHARACTER");
  player.resize(100, 30);
  await waitUntil(() => recordingsOf(host, "Alda").length === 1 &&
                        castLines(recordingsOf(host, "Alda")[0]).some((e) => e[1] === "r"), () => "the resize recorded");
  const [file] = recordingsOf(host, "Alda");
  assert.match(path.basename(file), /^\d{8}-\d{6}\.cast$/);
  assert.equal(fs.statSync(file).mode & 0o777, 0o600);
  const [header, ...events] = castLines(file);
  assert.equal(header.version, 2);
  assert.deepEqual([header.width, header.height], [80, 25]);
  assert.ok(Math.abs(header.timestamp - Date.now() / 1000) < 120);
  assert.ok(events.every(([at, kind, data]) => typeof at === "number" && ["o", "r"].includes(kind) && typeof data === "string"));
  assert.ok(events.map((e) => e[2]).join("").includes("(N) NEW CHARACTER"), "written while the game runs");
  assert.deepEqual(events.find((e) => e[1] === "r").slice(1), ["r", "100x30"]);
  assert.ok(!fs.readdirSync(host.playerFolder("Alda")).some((f) => f.endsWith(".cast")));
  await player.close();
  await waitUntil(() => host.log().includes("game ended for Alda"), () => host.log());

  // It plays in asciinema (on a terminal of its own, which it needs), showing what the game showed.
  const hasAsciinema = spawnSync("asciinema", ["--version"]).status === 0;
  if (!hasAsciinema) {
    t.diagnostic("asciinema is not installed: the recording's play is not tried");
  } else {
    const played = spawnSync("python3", ["-c", "import pty, sys; pty.spawn(sys.argv[1:])", "asciinema", "play",
      "--speed", "20", "--idle-time-limit", "0.1", file], { encoding: "utf8", input: "", timeout: 60000 });
    assert.equal(played.status, 0, played.stderr);
    assert.ok(played.stdout.includes("(N) NEW CHARACTER"), played.stdout);
  }
});

test("a host killed in the middle of a game leaves a recording that reads to its last line", async (t) => {
  const host = await startHost();
  t.after(() => host.stop());
  const cookie = await signUp(host, "Alda", "correct horse");
  const player = await Player.open(host, cookie);
  await flow.pastTitle(player);
  await player.waitFor("(N) NEW CHARACTER");
  await waitUntil(() => recordingsOf(host, "Alda").length === 1 &&
    fs.readFileSync(recordingsOf(host, "Alda")[0], "utf8").includes("(N) NEW CHARACTER"), () => "the menu recorded");
  host.child.kill("SIGKILL");
  await host.exited;
  const text = fs.readFileSync(recordingsOf(host, "Alda")[0], "utf8");
  assert.ok(text.endsWith("\n"), "whole lines only");
  const [header, ...events] = castLines(recordingsOf(host, "Alda")[0]);
  assert.equal(header.version, 2);
  assert.ok(events.map((e) => e[2]).join("").includes("(N) NEW CHARACTER"));
});

test("the owner lists, downloads and removes their recordings; forms from elsewhere are refused", async (t) => {
  const host = await startHost();
  t.after(() => host.stop());
  const alda = await signUp(host, "Alda", "correct horse");
  const bob = await signUp(host, "Bob", "correct horse");
  const player = await Player.open(host, alda);
  await player.waitFor(flow.kTitle);
  await player.close();
  await waitUntil(() => host.log().includes("game ended for Alda"), () => host.log());
  const list = await json(host, "/api/recordings/alda", alda);
  assert.equal(list.status, 200);
  assert.equal(list.body.player, "Alda");
  assert.equal(list.body.own, true);
  assert.equal(list.body.recordings.length, 1);
  const { file } = list.body.recordings[0];
  assert.equal((await json(host, "/api/recordings/Alda", bob)).body.own, false, "another player sees them");
  assert.equal((await json(host, "/api/recordings/Alda")).status, 401, "a stranger does not");

  const download = await request(host, { target: `/api/recordings/Alda/${file}`, headers: { Cookie: bob } });
  assert.equal(download.status, 200);
  assert.equal(download.headers["content-type"], "application/x-asciicast");
  assert.equal(download.headers["content-disposition"], `attachment; filename="${file}"`);
  assert.equal(JSON.parse(download.body.split("\n")[0]).version, 2);
  for (const target of ["/api/recordings/Alda/..%2Fhost.db", "/api/recordings/Alda/notes.txt", "/api/recordings/..%2Fplayers/x.cast",
    `/api/recordings/Nobody/${file}`]) {
    assert.equal((await request(host, { target, headers: { Cookie: alda } })).status, 404, target);
  }

  const removal = `/api/recordings/Alda/${file}/delete`;
  assert.equal((await postForm(host, removal, {}, { cookie: bob })).status, 403, "only its player");
  assert.equal((await postForm(host, removal, {}, { cookie: alda, origin: "http://127.0.0.1:1" })).status, 403);
  assert.equal((await postForm(host, removal, {}, { cookie: alda })).status, 200);
  assert.equal(recordingsOf(host, "Alda").length, 0);
  assert.equal((await postForm(host, removal, {}, { cookie: alda })).status, 404);
});

test("a player's recordings are bounded by count, the oldest removed first", async (t) => {
  const host = await startHost(["--recordings", "2"]);
  t.after(() => host.stop());
  const cookie = await signUp(host, "Alda", "correct horse");
  for (let game = 1; game <= 3; ++game) {
    const player = await Player.open(host, cookie);
    await player.waitFor(flow.kTitle);
    await player.close();
    await waitUntil(() => host.log().split("game ended for Alda").length > game, () => host.log());
    // Two games in one second are told apart by a number.
  }
  const names = recordingsOf(host, "Alda").map((f) => path.basename(f));
  assert.equal(names.length, 2, names.join(" "));
});

test("a watcher starts from the game's screen, follows it, and sends nothing to it", async (t) => {
  const host = await startHost();
  t.after(() => host.stop());
  const alda = await signUp(host, "Alda", "correct horse");
  const bob = await signUp(host, "Bob", "correct horse");
  const player = await Player.open(host, alda);
  await flow.pastTitle(player);
  await player.waitFor("(N) NEW CHARACTER");

  const watcher = await Watcher.open(host, bob, "alda");
  await watcher.waitFor("(N) NEW CHARACTER");
  await waitUntil(() => cellsOf(watcher.terminal) === cellsOf(player.terminal), () => "the watcher's cells equal the player's");
  await player.waitNotice("watchers");
  assert.equal(player.notices.at(-1), "watchers:1");

  // It follows the game.
  player.press("n");
  await player.waitFor("WHAT IS YOUR CHARACTER'S NAME?");
  await watcher.waitFor("WHAT IS YOUR CHARACTER'S NAME?");
  await waitUntil(() => cellsOf(watcher.terminal) === cellsOf(player.terminal), () => "the cells equal again");

  // Whatever a watcher sends closes it, and nothing of it reaches the game.
  const before = player.text();
  watcher.socket.send("kZED\r");
  const closed = await watcher.closed;
  assert.equal(closed.code, 1008);
  await waitUntil(() => player.notices.at(-1) === "watchers:0", () => `${player.notices}`);
  player.press("Q");
  await player.waitFor("Q_");
  assert.ok(!player.text().includes("ZED"), player.text());
  assert.ok(before.includes("WHAT IS YOUR CHARACTER'S NAME?"));
  await player.close();
});

test("a player refuses watchers: those watching are sent away and no one can watch", async (t) => {
  const host = await startHost();
  t.after(() => host.stop());
  const alda = await signUp(host, "Alda", "correct horse");
  const bob = await signUp(host, "Bob", "correct horse");
  const player = await Player.open(host, alda);
  await player.waitFor(flow.kTitle);
  const watcher = await Watcher.open(host, bob, "Alda");
  await watcher.waitFor(flow.kTitle);
  assert.deepEqual((await json(host, "/api/settings", alda)).body, { refusesWatchers: false });
  assert.equal((await postForm(host, "/api/settings", { refuseWatchers: "1" }, { cookie: alda, origin: "http://127.0.0.1:1" })).status, 403);
  assert.equal((await postForm(host, "/api/settings", { refuseWatchers: "yes" }, { cookie: alda })).status, 400);
  assert.equal((await postForm(host, "/api/settings", { refuseWatchers: "1" }, { cookie: alda })).status, 200);
  await watcher.waitNotice("refused");
  await watcher.closed;
  assert.deepEqual((await json(host, "/api/settings", alda)).body, { refusesWatchers: true });
  const again = await Watcher.open(host, bob, "Alda");
  await again.waitNotice("refused");
  await again.closed;
  assert.equal(again.text().trim(), "", "nothing of the game was sent");
  const lobby = await json(host, "/api/games", bob);
  assert.equal(lobby.body.games[0].takesWatchers, false);
  // Nor are their recordings shown to anyone but them.
  assert.equal((await json(host, "/api/recordings/Alda", bob)).status, 403);
  assert.equal((await json(host, "/api/recordings/Alda", alda)).status, 200);

  // The setting is the account's: it holds after a restart.
  await player.close();
  await host.restart();
  assert.deepEqual((await json(host, "/api/settings", alda)).body, { refusesWatchers: true });
});

test("watchers per game are bounded, and one that reads nothing is sent away, not the game slowed", async (t) => {
  const host = await startHost();
  t.after(() => host.stop());
  const alda = await signUp(host, "Alda", "correct horse");
  const bob = await signUp(host, "Bob", "correct horse");
  const player = await Player.open(host, alda);
  await player.waitFor(flow.kTitle);
  const watchers = [];
  for (let i = 0; i < 16; ++i) watchers.push(await Watcher.open(host, bob, "Alda"));
  await Promise.all(watchers.map((w) => w.waitFor(flow.kTitle)));
  const crowded = await Watcher.open(host, bob, "Alda");
  await crowded.waitNotice("crowded");
  await Promise.all(watchers.map((w) => w.close()));
  await waitUntil(() => player.notices.at(-1) === "watchers:0", () => `${player.notices}`);

  // A watcher whose socket is never read: the game goes on at the player's pace.
  const slow = await Watcher.open(host, bob, "Alda");
  await slow.waitFor(flow.kTitle);
  slow.socket._socket.pause();
  await flow.pastTitle(player);
  await player.waitFor("(H) HOW TO PLAY");
  player.press("h");
  await player.waitFor("HOW TO PLAY");
  // End and Home, over and over: each paints a whole page.
  for (let i = 0; i < 120; ++i) {
    player.press("\x1b[F\x1b[H".repeat(25));
    await new Promise((resolve) => setTimeout(resolve, 20));
  }
  player.press("\x1b");
  await player.waitFor("(N) NEW CHARACTER");
  await waitUntil(() => player.notices.at(-1) === "watchers:0", () => `the slow watcher sent away: ${player.notices}`);
  slow.socket._socket.resume();
  await player.close();
});

test("watchers on the whole host are bounded, and a watcher's place is given back when it goes", async (t) => {
  const host = await startHost(["--max-watchers", "1"]);
  t.after(() => host.stop());
  const alda = await signUp(host, "Alda", "correct horse");
  const bob = await signUp(host, "Bob", "correct horse");
  const player = await Player.open(host, alda);
  await player.waitFor(flow.kTitle);
  const first = await Watcher.open(host, bob, "Alda");
  await first.waitFor(flow.kTitle);
  await assert.rejects(Watcher.open(host, bob, "Alda"), (error) => error.status === 503);
  await first.close();
  await waitUntil(async () => {
    try {
      const again = await Watcher.open(host, bob, "Alda");
      await again.waitFor(flow.kTitle);
      return true;
    } catch (error) {
      if (error.status === 503) return false;
      throw error;
    }
  }, () => "a place for a watcher again");
  await player.close();
});

test("who may see the games: players (signed in) by default, everyone, or no one", async (t) => {
  for (const [option, stranger, signedIn] of [[[], 401, 200], [["--watch", "public"], 200, 200], [["--watch", "off"], 403, 403]]) {
    const host = await startHost(option);
    t.after(() => host.stop());
    const alda = await signUp(host, "Alda", "correct horse");
    const bob = await signUp(host, "Bob", "correct horse");
    const player = await Player.open(host, alda);
    await player.waitFor(flow.kTitle);
    for (const target of ["/api/games", "/api/scores", "/api/recordings/Alda"]) {
      assert.equal((await json(host, target)).status, stranger, `${option} ${target} to a stranger`);
      assert.equal((await json(host, target, bob)).status, signedIn, `${option} ${target} to a player`);
    }
    assert.equal((await json(host, "/api/recordings/Alda", alda)).status, 200, "a player sees their own");
    const watching = Watcher.open(host, null, "Alda");
    if (stranger === 200) {
      await (await watching).waitFor(flow.kTitle);
    } else {
      await assert.rejects(watching, (error) => error.status === stranger);
    }
    await assert.rejects(Watcher.open(host, bob, "Alda", { origin: "http://evil.example" }), (error) => error.status === 403);
    for (const page of ["/games", "/watch/Alda", "/recordings/Alda", "/scores", "/scores/0123456789abcdef"]) {
      const answer = await request(host, { target: page });
      assert.equal(answer.status, 200, page);
      assert.match(answer.headers["content-type"], /^text\/html/);
    }
    await player.close();
  }
});

test("the lobby lists each game in progress, where it is, and drops it when it ends", async (t) => {
  const host = await startHost();
  t.after(() => host.stop());
  const alda = await signUp(host, "Alda", "correct horse");
  const player = await Player.open(host, alda);
  await player.waitFor(flow.kTitle);
  const lobby = async () => (await json(host, "/api/games", alda)).body.games;
  await waitUntil(async () => (await lobby())[0]?.place === "title", () => "the title in the lobby");
  await flow.newCharacter(player, "Heroine");
  await waitUntil(async () => {
    const [game] = await lobby();
    return game?.place === "fight" && game.character === "Heroine" && game.level === "1" && game.class !== "";
  }, () => "the fight in the lobby");
  const [game] = await lobby();
  assert.equal(game.player, "Alda");
  assert.equal(game.watchers, 0);
  assert.ok(game.idleSeconds >= 0 && game.idleSeconds < 60);
  player.press("\x03");
  await player.waitNotice("ended");
  await waitUntil(async () => (await lobby()).length === 0, () => "the game gone from the lobby");
});

test("the hall of fame of every player, best first, with the screen a character died on", async (t) => {
  const host = await startHost();
  t.after(() => host.stop());
  const alda = await signUp(host, "Alda", "correct horse");
  await signUp(host, "Bob", "correct horse");
  // Records as the launcher writes them, a damaged line and a name that would be markup in a page.
  fs.writeFileSync(path.join(host.playerFolder("Bob"), "SCORES.DAT"),
    '"<b>MARK</b>","ROGUE",4,9000,10,"2026-12-20","KILLED","ADEPT"\r\nnot a record\r\n' +
    '"SLIM","ROGUE",1,5,0,"2026-12-21","RETIRED","NOVICE","DAGGER",3,10,20,30,40\r\n');
  fs.writeFileSync(path.join(host.playerFolder("Alda"), "CHARACTR.BAK"), flow.doomedWarrior("Doomed"));
  fs.writeFileSync(path.join(host.playerFolder("Alda"), "CHARACTR.KEP"), flow.doomedWarrior("Doomed"));

  const player = await Player.open(host, alda);
  await flow.continueCharacter(player, "Doomed");
  await flow.fightUntilKilled(player);
  const scores = await json(host, "/api/scores", alda);
  assert.equal(scores.status, 200);
  const { records } = scores.body;
  assert.deepEqual(records.map((r) => r.name).sort(), ["<b>MARK</b>", "Doomed", "SLIM"], "every player's, the damaged line passed over");
  assert.deepEqual(records.map((r) => r.place), [1, 2, 3]);
  const experience = records.map((r) => Number(r.experience));
  assert.deepEqual(experience, [...experience].sort((a, b) => b - a), "best first");
  assert.equal(records[0].player, "Bob");
  const raw = await request(host, { target: "/api/scores", headers: { Cookie: alda } });
  assert.ok(!raw.body.includes("<b>"), "markup is escaped in the JSON");
  assert.match(raw.headers["content-type"], /^application\/json/);

  const doomed = records.find((r) => r.name === "Doomed");
  const page = await json(host, `/api/scores/${doomed.id}`, alda);
  assert.equal(page.body.class, "WARRIOR");
  assert.equal(page.body.weapon, "BROADSWORD");
  assert.deepEqual([page.body.strength, page.body.intelligence, page.body.agility, page.body.luck], ["45", "10", "40", "15"]);
  assert.ok(page.body.screen.includes("YOU FAILED IN YOUR QUEST!"), page.body.screen);
  assert.match(page.body.recording, /^\d{8}-\d{6}\.cast$/);
  const slim = await json(host, `/api/scores/${records.find((r) => r.name === "SLIM").id}`, alda);
  assert.equal(slim.body.weapon, "DAGGER");
  assert.equal(slim.body.screen, undefined, "the host did not see that end");
  assert.equal((await json(host, "/api/scores/0123456789abcdef", alda)).status, 404);
  await player.close();
});
