// The host under load: 500 WebSocket players on 127.0.0.1 at once, each
// with a new character in the fights, each pressing V and Esc in turn a
// few times a second. Reports the memory per player, the host's CPU while
// they wait, and the key-to-screen latency (median and p99) against the
// same keys on a local pseudo-terminal and for one player alone. A
// benchmark, not a test: it stops by itself (a deadline bounds it) and
// prints a table.
//
//   SERVE_BINARY=... ZUVAV_BINARY=... node load.mjs [PLAYERS] [KEYS]
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";
import WebSocket from "ws";
import { signUp, startHost } from "../tests/host_harness.mjs";

const players = Number(process.argv[2] ?? 500);
const keysEach = Number(process.argv[3] ?? 20);
const localKeys = 200;
const kDeadline = 15 * 60 * 1000;
const here = path.dirname(fileURLToPath(import.meta.url));
setTimeout(() => { console.error("load: the deadline passed; stopping"); process.exit(1); }, kDeadline).unref();

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const flat = (text) => text.replace(/\x1b(\[[0-9;?]*[ -/]*[@-~]|\][^\x07]*\x07|[()][0-9A-Za-z]|[=>78])/g, "").replace(/\s/g, "");

// Sign-ups are limited per address, so the players come from addresses of
// their own in the loopback range.
const sourceOf = (i) => `127.0.${3 + Math.floor(i / 250)}.${1 + (i % 250) % 100}`;

const signUpFrom = (host, name, localAddress) => signUp(host, name, "load password", { localAddress });

// One player: the screen as text without escapes or blanks, enough to tell
// where the game is; latencies from a key to the first output after it.
class LoadPlayer {
  constructor(host, cookie, localAddress) {
    this.seen = "";
    this.waiters = [];
    this.outputs = 0;
    this.socket = new WebSocket(`ws://127.0.0.1:${host.port}/play`, { headers: { Cookie: cookie }, origin: host.origin, localAddress });
    this.opened = new Promise((resolve, reject) => { this.socket.on("open", resolve); this.socket.on("error", reject); });
    this.socket.on("message", (data, binary) => {
      if (!binary) return;
      ++this.outputs;
      this.seen = (this.seen + flat(data.toString("utf8"))).slice(-4000);
      for (const waiter of this.waiters.splice(0)) waiter();
    });
  }
  next() { return new Promise((resolve) => this.waiters.push(resolve)); }
  async waitFor(text, timeout = 120000) {
    const wanted = flat(text);
    const deadline = Date.now() + timeout;
    while (!this.seen.includes(wanted)) {
      if (Date.now() > deadline) throw new Error(`no ${text} on a player's screen`);
      await Promise.race([this.next(), sleep(500)]);
    }
  }
  press(keys) { this.seen = ""; this.socket.send(`k${keys}`); }
  async timedPress(keys) {
    await sleep(20);  // what the last key still had to say
    this.seen = "";
    const answered = this.next();
    const start = process.hrtime.bigint();
    this.socket.send(`k${keys}`);
    await answered;
    return Number(process.hrtime.bigint() - start) / 1e6;
  }
  async intoFights(name) {
    await this.opened;
    this.socket.send("r80 25");
    await this.waitFor("Press any key to continue");
    this.press(" ");
    await this.waitFor("(N) NEW CHARACTER");
    this.press("n");
    await this.waitFor("WHAT IS YOUR CHARACTER'S NAME?");
    this.press(`${name}\r`);  // taken in order; the field is painted a key at a time
    await this.waitFor("CHOOSE A CLASS");
    this.press("1");
    await this.waitFor("PRESS ANY KEY");
    const cleared = this.next();
    this.press(" ");
    await cleared;
  }
  // V and Esc in turn; the latencies of each apart, since the game waits
  // 25 ms after a lone Esc before it takes it as Esc.
  async pressKeys(count, pause) {
    const latencies = { letters: [], escapes: [] };
    for (let i = 0; i < count; ++i) {
      if (i % 2 === 0) {
        latencies.letters.push(await this.timedPress("v"));
        await this.waitFor("PRESS ANY KEY");
      } else {
        latencies.escapes.push(await this.timedPress("\x1b"));
      }
      if (pause) await sleep(pause());
    }
    return latencies;
  }
}

async function inBatches(count, width, work) {
  const results = new Array(count);
  let nextIndex = 0;
  await Promise.all(Array.from({ length: width }, async () => {
    while (nextIndex < count) {
      const i = nextIndex++;
      results[i] = await work(i);
    }
  }));
  return results;
}

// --- what /proc says ---

function children(pid) {
  const out = [];
  for (const entry of fs.readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${entry}/stat`, "utf8");
      const ppid = Number(stat.slice(stat.lastIndexOf(")") + 2).split(" ")[1]);
      if (ppid === pid) out.push(Number(entry));
    } catch {}
  }
  return out;
}
function descendants(pid) {
  const all = [];
  for (const child of children(pid)) all.push(child, ...descendants(child));
  return all;
}
const kB = (pid, field, file = "status") => {
  try {
    const match = new RegExp(`^${field}:\\s+(\\d+) kB`, "m").exec(fs.readFileSync(`/proc/${pid}/${file}`, "utf8"));
    return match ? Number(match[1]) : 0;
  } catch { return 0; }
};
const ticks = Number(execFileSync("getconf", ["CLK_TCK"]).toString().trim());
function cpuSeconds(pid) {
  try {
    const stat = fs.readFileSync(`/proc/${pid}/stat`, "utf8");
    const fields = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
    return (Number(fields[11]) + Number(fields[12])) / ticks;
  } catch { return 0; }
}

function quantiles(values) {
  const sorted = [...values].sort((a, b) => a - b);
  const at = (q) => sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
  return { count: sorted.length, median: at(0.5), p99: at(0.99), max: sorted[sorted.length - 1] };
}
const ms = (value) => `${value.toFixed(2)} ms`;

// --- the run ---

const zuvav = process.env.ZUVAV_BINARY;
if (!zuvav) throw new Error("ZUVAV_BINARY names the launcher for the local baseline");
const localAll = JSON.parse(execFileSync("python3", [path.join(here, "local_pty.py"), zuvav, String(localKeys)]).toString());
const local = { letters: localAll.filter((_, i) => i % 2 === 0), escapes: localAll.filter((_, i) => i % 2 === 1) };

const host = await startHost(["--max-games", String(players + 10), "--hash-threads", "4"]);
try {
  const pid = host.child.pid;
  const rssEmpty = kB(pid, "VmRSS");

  const alone = new LoadPlayer(host, await signUpFrom(host, "Alone", "127.0.2.1"), "127.0.2.1");
  await alone.intoFights("Alone");
  const aloneLatencies = await alone.pressKeys(localKeys, null);
  alone.socket.close();

  const started = Date.now();
  const cookies = await inBatches(players, 8, (i) => signUpFrom(host, `P${i}`, sourceOf(i)));
  const signUpSeconds = (Date.now() - started) / 1000;
  const crowd = cookies.map((cookie, i) => new LoadPlayer(host, cookie, sourceOf(i)));
  await inBatches(players, 50, (i) => crowd[i].intoFights(`P${i}`));
  const seatedSeconds = (Date.now() - started) / 1000 - signUpSeconds;

  // All of them waiting for a key.
  await sleep(2000);
  const games = descendants(pid);
  const gamesPss = games.reduce((sum, p) => sum + kB(p, "Pss", "smaps_rollup"), 0);
  const gamesPrivate = games.reduce((sum, p) => sum + kB(p, "Private_Dirty", "smaps_rollup") + kB(p, "Private_Clean", "smaps_rollup"), 0);
  const rssFull = kB(pid, "VmRSS");
  const hostBefore = cpuSeconds(pid);
  const gamesBefore = games.reduce((sum, p) => sum + cpuSeconds(p), 0);
  const idleSeconds = 10;
  await sleep(idleSeconds * 1000);
  const hostIdle = (cpuSeconds(pid) - hostBefore) / idleSeconds;
  const gamesIdle = (games.reduce((sum, p) => sum + cpuSeconds(p), 0) - gamesBefore) / idleSeconds;

  // Everyone presses keys, a few a second each.
  const pressing = Date.now();
  const hostPressBefore = cpuSeconds(pid);
  const each = await Promise.all(crowd.map((p) => p.pressKeys(keysEach, () => 100 + Math.random() * 200)));
  const crowdLatencies = { letters: each.flatMap((l) => l.letters), escapes: each.flatMap((l) => l.escapes) };
  const crowdKeys = crowdLatencies.letters.length + crowdLatencies.escapes.length;
  const pressSeconds = (Date.now() - pressing) / 1000;
  const hostPressing = (cpuSeconds(pid) - hostPressBefore) / pressSeconds;
  for (const p of crowd) p.socket.close();

  const rows = [];
  for (const [key, kind] of [["V", "letters"], ["Esc", "escapes"]]) {
    rows.push([`${key}: local pseudo-terminal, one player`, quantiles(local[kind])]);
    rows.push([`${key}: WebSocket, one player alone`, quantiles(aloneLatencies[kind])]);
    rows.push([`${key}: WebSocket, ${players} players pressing keys`, quantiles(crowdLatencies[kind])]);
  }
  console.log(`\n${players} players: signed up in ${signUpSeconds.toFixed(1)} s, seated in the fights in ${seatedSeconds.toFixed(1)} s\n`);
  console.log("| key to screen | keys | median | p99 | max |\n|---|---|---|---|---|");
  for (const [what, q] of rows) console.log(`| ${what} | ${q.count} | ${ms(q.median)} | ${ms(q.p99)} | ${ms(q.max)} |`);
  console.log("\n| memory and CPU | figure |\n|---|---|");
  console.log(`| host's resident memory: no player / ${players} waiting | ${(rssEmpty / 1024).toFixed(1)} MB / ${(rssFull / 1024).toFixed(1)} MB |`);
  console.log(`| host's memory per player | ${((rssFull - rssEmpty) / players).toFixed(0)} kB |`);
  console.log(`| games' processes: ${games.length}, proportional set (PSS) per player | ${(gamesPss / players).toFixed(0)} kB |`);
  console.log(`| games' private memory per player | ${(gamesPrivate / players).toFixed(0)} kB |`);
  console.log(`| memory per player, host and game | ${((rssFull - rssEmpty + gamesPss) / players).toFixed(0)} kB |`);
  console.log(`| host's CPU while ${players} wait (${idleSeconds} s) | ${(hostIdle * 100).toFixed(2)} % of a core |`);
  console.log(`| games' CPU while they wait | ${(gamesIdle * 100).toFixed(2)} % of a core |`);
  console.log(`| host's CPU while they press keys (${(crowdKeys / pressSeconds).toFixed(0)} keys/s) | ${(hostPressing * 100).toFixed(1)} % of a core |`);
} finally {
  await host.stop();
}
