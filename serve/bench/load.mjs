// The host under load: 500 WebSocket players on 127.0.0.1 at once, each
// with a new character in the fights, in two patterns: each pressing V and
// Esc in turn a few times a second ("spread"), and every player pressing
// the same key at the same instant, round after round ("together"); then
// both patterns again with a watcher for every game (on client threads of
// their own), to compare the players' latency with and without watchers,
// with the host's memory per watcher and the recordings' bytes per minute
// of play. The
// same keys go to local pseudo-terminals: one game for the spread keys, as
// many games as players for the keys together, held by as many processes
// as the players' threads. Reports the latency from a
// key to the first output after it (median, p99, max), the memory per
// player and the host's CPU, for each of several runs (a fresh host each)
// and then the least, the median and the most of each figure over the
// runs. The players are spread over worker threads, so that the clients'
// own work on 500 answers at once is not counted as the host's. A
// benchmark, not a test: it stops by itself (a deadline bounds it) and
// prints everything, with the date and the machine's load.
//
//   SERVE_BINARY=... ZUVAV_BINARY=... node load.mjs [PLAYERS] [KEYS] [ROUNDS] [RUNS]
//
// SERVE_ARGUMENTS adds to the host's command line (--threads 1, say).
import { execFileSync, spawn } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { Worker } from "node:worker_threads";
import { signUp, startHost } from "../tests/host_harness.mjs";

const players = Number(process.argv[2] ?? 500);
const keysEach = Number(process.argv[3] ?? 20);
const rounds = Number(process.argv[4] ?? 20);
const runs = Number(process.argv[5] ?? 3);
// V and Esc alternate, so that each pattern of keys leaves every game in its
// fight, where the next one begins: an odd count would leave the stats up.
for (const [what, count] of [["KEYS", keysEach], ["ROUNDS", rounds]]) {
  if (!Number.isInteger(count) || count < 2 || count % 2 !== 0) {
    console.error(`load: ${what} must be an even number of at least 2 (V and Esc in turn), not ${process.argv[what === "KEYS" ? 3 : 4]}`);
    process.exit(2);
  }
}
const clientThreads = Math.min(8, Math.max(1, Math.ceil(players / 50)));
const localKeys = 200;
const kDeadline = 40 * 60 * 1000;
const here = path.dirname(fileURLToPath(import.meta.url));
setTimeout(() => { console.error("load: the deadline passed; stopping"); process.exit(1); }, kDeadline).unref();

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Sign-ups are limited per address, so the players come from addresses of
// their own in the loopback range.
const sourceOf = (i) => `127.0.${3 + Math.floor(i / 250)}.${1 + (i % 250) % 100}`;

// --- the clients' threads ---

class ClientThread {
  constructor() {
    this.worker = new Worker(path.join(here, "load_players.mjs"));
    this.pending = null;
    this.worker.on("message", (message) => {
      const { resolve, reject } = this.pending;
      this.pending = null;
      if (message.error) reject(new Error(message.error));
      else resolve(message);
    });
    this.worker.on("error", (error) => this.pending?.reject(error));
  }
  ask(message) {
    return new Promise((resolve, reject) => {
      this.pending = { resolve, reject };
      this.worker.postMessage(message);
    });
  }
  end() { return this.worker.terminate(); }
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
const threadsOf = (pid) => { try { return fs.readdirSync(`/proc/${pid}/task`).length; } catch { return 0; } };

// --- figures ---

function quantiles(values) {
  const sorted = [...values].sort((a, b) => a - b);
  const at = (q) => sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
  return { count: sorted.length, median: at(0.5), p99: at(0.99), max: sorted[sorted.length - 1] };
}
const spreadOver = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  return { least: sorted[0], median: sorted[Math.floor(sorted.length / 2)], most: sorted[sorted.length - 1] };
};
const ms = (value) => `${value.toFixed(2)} ms`;
const machine = () => `${os.cpus().length} cores, load average ${os.loadavg().map((l) => l.toFixed(1)).join(" / ")}`;

// --- the local baselines ---

// A share of the local games in a process of its own (local_pty.py --share),
// answering a line for each line asked.
class LocalShare {
  constructor(zuvav, count) {
    this.child = spawn("python3", [path.join(here, "local_pty.py"), "--share", zuvav, String(count)],
      { stdio: ["pipe", "pipe", "inherit"] });
    this.lines = [];
    this.waiters = [];
    let rest = "";
    this.child.stdout.on("data", (chunk) => {
      const parts = (rest + chunk).split("\n");
      rest = parts.pop();
      for (const line of parts) {
        const waiter = this.waiters.shift();
        if (waiter) waiter(line);
        else this.lines.push(line);
      }
    });
    this.ended = new Promise((resolve) => this.child.on("exit", resolve));
  }
  nextLine() {
    if (this.lines.length) return Promise.resolve(this.lines.shift());
    return new Promise((resolve, reject) => {
      this.waiters.push(resolve);
      this.ended.then(() => reject(new Error("a local share ended early")));
    });
  }
  ask(line) {
    this.child.stdin.write(`${line}\n`);
    return this.nextLine();
  }
  end() {
    this.child.stdin.end("end\n");
    return this.ended;
  }
}

// Every share presses the key at the same instant, 50 ms from now.
const togetherAt = () => process.hrtime.bigint() + 50_000_000n;

async function localRun(zuvav) {
  const one = JSON.parse(execFileSync("python3", [path.join(here, "local_pty.py"), zuvav, String(localKeys)]).toString());
  const shares = Array.from({ length: clientThreads }, (_, t) =>
    new LocalShare(zuvav, Math.floor(players / clientThreads) + (t < players % clientThreads ? 1 : 0)));
  const together = { v: [], esc: [] };
  try {
    await Promise.all(shares.map((share) => share.nextLine()));
    for (let round = 0; round < rounds; ++round) {
      const key = round % 2 === 0 ? "v" : "\x1b";
      const at = togetherAt();
      const answers = await Promise.all(shares.map((share) => share.ask(`${Buffer.from(key).toString("hex")} ${at}`)));
      together[key === "v" ? "v" : "esc"].push(...answers.flatMap((line) => JSON.parse(line)));
    }
  } finally {
    await Promise.all(shares.map((share) => share.end()));
  }
  return { spread: { v: one.filter((_, i) => i % 2 === 0), esc: one.filter((_, i) => i % 2 === 1) }, together };
}

// --- one run against a fresh host ---

// Every player presses the same key at the same instant, round after round.
async function keysTogether(threads) {
  const together = { v: [], esc: [] };
  for (let round = 0; round < rounds; ++round) {
    const key = round % 2 === 0 ? "v" : "\x1b";
    const at = togetherAt();
    const answers = await Promise.all(threads.map((thread) => thread.ask({ together: key, at })));
    together[key === "v" ? "v" : "esc"].push(...answers.flatMap((a) => a.latencies));
  }
  return together;
}

function folderBytes(folder) {
  let bytes = 0;
  for (const entry of fs.readdirSync(folder, { withFileTypes: true })) {
    const at = path.join(folder, entry.name);
    bytes += entry.isDirectory() ? folderBytes(at) : fs.statSync(at).size;
  }
  return bytes;
}

async function hostRun() {
  const began = new Date().toISOString();
  const extra = (process.env.SERVE_ARGUMENTS ?? "").split(" ").filter(Boolean);
  const host = await startHost(["--max-games", String(players + 10), "--max-watchers", String(players), "--hash-threads", "8",
    ...extra]);
  const threads = Array.from({ length: clientThreads }, () => new ClientThread());
  try {
    const pid = host.child.pid;
    const rssEmpty = kB(pid, "VmRSS");

    const started = Date.now();
    const seats = [];
    let next = 0;
    await Promise.all(Array.from({ length: 8 }, async () => {
      while (next < players + 1) {
        const i = next++;
        const name = i === players ? "Alone" : `P${i}`;
        const localAddress = i === players ? "127.0.2.1" : sourceOf(i);
        seats[i] = { name, localAddress, cookie: await signUp(host, name, "load password", { localAddress }) };
      }
    }));
    const signUpSeconds = (Date.now() - started) / 1000;

    // One player alone first, on a thread of its own.
    const alone = new ClientThread();
    await alone.ask({ seat: [seats[players]], port: host.port, origin: host.origin });
    const aloneLatencies = await alone.ask({ spread: localKeys });
    await alone.ask({ close: true });
    await alone.end();

    const seating = Date.now();
    const shares = threads.map((_, t) => seats.slice(0, players).filter((_, i) => i % clientThreads === t));
    await Promise.all(threads.map((thread, t) => thread.ask({ seat: shares[t], port: host.port, origin: host.origin })));
    const seatedSeconds = (Date.now() - seating) / 1000;

    // All of them waiting for a key.
    await sleep(2000);
    const games = descendants(pid);
    const gamesPss = games.reduce((sum, p) => sum + kB(p, "Pss", "smaps_rollup"), 0);
    const gamesPrivate = games.reduce((sum, p) =>
      sum + kB(p, "Private_Dirty", "smaps_rollup") + kB(p, "Private_Clean", "smaps_rollup"), 0);
    const rssFull = kB(pid, "VmRSS");
    const gamesCpu = () => games.reduce((sum, p) => sum + cpuSeconds(p), 0);
    const hostBefore = cpuSeconds(pid);
    const gamesBefore = gamesCpu();
    const idleSeconds = 10;
    await sleep(idleSeconds * 1000);
    const hostIdle = (cpuSeconds(pid) - hostBefore) / idleSeconds;
    const gamesIdle = (gamesCpu() - gamesBefore) / idleSeconds;

    // Everyone presses keys, a few a second each.
    const pressing = Date.now();
    const hostPressBefore = cpuSeconds(pid);
    const spreadEach = await Promise.all(threads.map((thread) => thread.ask({ spread: keysEach })));
    const pressSeconds = (Date.now() - pressing) / 1000;
    const spread = { v: spreadEach.flatMap((l) => l.v), esc: spreadEach.flatMap((l) => l.esc) };
    const spreadRate = (spread.v.length + spread.esc.length) / pressSeconds;
    const hostSpreadCpu = (cpuSeconds(pid) - hostPressBefore) / pressSeconds;
    const together = await keysTogether(threads);

    // A watcher for every game, each with another player's session (and so
    // its address), then the same keys again.
    const watcherThreads = Array.from({ length: clientThreads }, () => new ClientThread());
    let watched;
    try {
      const rssUnwatched = kB(pid, "VmRSS");
      const watchers = seats.slice(0, players).map((seat, i) => ({ ...seat, name: seats[(i + 1) % players].name }));
      await Promise.all(watcherThreads.map((thread, t) => thread.ask({
        watch: watchers.filter((_, i) => i % clientThreads === t), port: host.port, origin: host.origin })));
      await sleep(2000);
      const rssWatched = kB(pid, "VmRSS");
      const watchedEach = await Promise.all(threads.map((thread) => thread.ask({ spread: keysEach })));
      const watchedTogether = await keysTogether(threads);
      const received = await Promise.all(watcherThreads.map((thread) => thread.ask({ unwatch: true })));
      watched = {
        spread: { v: watchedEach.flatMap((l) => l.v), esc: watchedEach.flatMap((l) => l.esc) },
        together: watchedTogether,
        hostKbPerWatcher: (rssWatched - rssUnwatched) / players,
        watcherBytes: received.reduce((sum, r) => sum + r.bytes, 0),
      };
    } finally {
      await Promise.all(watcherThreads.map((thread) => thread.end()));
    }
    await Promise.all(threads.map((thread) => thread.ask({ close: true })));
    // The recordings of the players' games, over the minutes they were seated.
    const playMinutes = (players * (Date.now() - seating)) / 60000;
    const recordingBytes = folderBytes(path.join(host.data, "recordings"));

    return {
      began, signUpSeconds, seatedSeconds, hostThreads: threadsOf(pid),
      alone: aloneLatencies, spread, together,
      hostKbPerPlayer: (rssFull - rssEmpty) / players,
      rssEmpty, rssFull, games: games.length,
      gamesKbPerPlayer: gamesPss / players, gamesPrivateKbPerPlayer: gamesPrivate / players,
      hostIdle, gamesIdle, hostSpreadCpu, spreadRate,
      watched, recordingBytesPerMinute: recordingBytes / playMinutes,
    };
  } finally {
    await Promise.all(threads.map((thread) => thread.end()));
    await host.stop();
  }
}

// --- printing ---

function latencyRows(local, run) {
  const rows = [];
  for (const [key, kind] of [["V", "v"], ["Esc", "esc"]]) {
    rows.push([`${key}: local pseudo-terminal, one game`, quantiles(local.spread[kind])]);
    rows.push([`${key}: WebSocket, one player alone`, quantiles(run.alone[kind])]);
    rows.push([`${key}: WebSocket, ${players} players, keys spread`, quantiles(run.spread[kind])]);
    rows.push([`${key}: local pseudo-terminals, ${players} games, keys together`, quantiles(local.together[kind])]);
    rows.push([`${key}: WebSocket, ${players} players, keys together`, quantiles(run.together[kind])]);
    rows.push([`${key}: WebSocket, ${players} players with a watcher each, keys spread`, quantiles(run.watched.spread[kind])]);
    rows.push([`${key}: WebSocket, ${players} players with a watcher each, keys together`,
      quantiles(run.watched.together[kind])]);
  }
  return rows;
}

// The players' latency with a watcher each over that without, for each key.
function watcherRatios(run) {
  const ratios = {};
  for (const pattern of ["spread", "together"]) {
    for (const key of ["v", "esc"]) {
      for (const figure of ["median", "p99"]) {
        ratios[`${key === "v" ? "V" : "Esc"} ${pattern} ${figure}`] =
          quantiles(run.watched[pattern][key])[figure] / quantiles(run[pattern][key])[figure];
      }
    }
  }
  return ratios;
}

function otherRows(run) {
  return [
    [`host's resident memory: no player / ${players} waiting`,
      `${(run.rssEmpty / 1024).toFixed(1)} MB / ${(run.rssFull / 1024).toFixed(1)} MB`],
    ["host's memory per player", `${run.hostKbPerPlayer.toFixed(0)} kB`],
    [`games' processes: ${run.games}, proportional set (PSS) per player`, `${run.gamesKbPerPlayer.toFixed(0)} kB`],
    ["games' private memory per player", `${run.gamesPrivateKbPerPlayer.toFixed(0)} kB`],
    ["memory per player, host and game", `${(run.hostKbPerPlayer + run.gamesKbPerPlayer).toFixed(0)} kB`],
    [`host's CPU while ${players} wait (10 s)`, `${(run.hostIdle * 100).toFixed(2)} % of a core`],
    ["games' CPU while they wait", `${(run.gamesIdle * 100).toFixed(2)} % of a core`],
    [`host's CPU while keys are spread (${run.spreadRate.toFixed(0)} keys/s)`, `${(run.hostSpreadCpu * 100).toFixed(1)} % of a core`],
    ["host's threads", `${run.hostThreads}`],
    ["host's memory per watcher", `${run.watched.hostKbPerWatcher.toFixed(1)} kB`],
    ["what the watchers received in all", `${(run.watched.watcherBytes / 1e6).toFixed(1)} MB`],
    ["recordings, per player and minute of play", `${(run.recordingBytesPerMinute / 1024).toFixed(1)} kB`],
    ...Object.entries(watcherRatios(run)).map(([what, r]) => [`latency with a watcher / without: ${what}`, `${r.toFixed(2)} ×`]),
  ];
}

function printRun(index, local, run) {
  console.log(`\n## run ${index + 1} of ${runs}: the host from ${run.began} to ${new Date().toISOString()}, ${machine()}`);
  console.log(`${players} players signed up in ${run.signUpSeconds.toFixed(1)} s, seated in the fights in ${run.seatedSeconds.toFixed(1)} s\n`);
  console.log("| key to screen | keys | median | p99 | max |\n|---|---|---|---|---|");
  for (const [what, q] of latencyRows(local, run)) console.log(`| ${what} | ${q.count} | ${ms(q.median)} | ${ms(q.p99)} | ${ms(q.max)} |`);
  console.log("\n| memory and CPU | figure |\n|---|---|");
  for (const [what, figure] of otherRows(run)) console.log(`| ${what} | ${figure} |`);
}

function printSummary(locals, results) {
  console.log(`\n## over the ${runs} runs: least / median / most of each figure`);
  console.log("\n| key to screen | median | p99 | max |\n|---|---|---|---|");
  const tables = results.map((run, i) => latencyRows(locals[i], run));
  for (let row = 0; row < tables[0].length; ++row) {
    const cells = ["median", "p99", "max"].map((figure) => {
      const s = spreadOver(tables.map((t) => t[row][1][figure]));
      return `${s.least.toFixed(2)} / ${s.median.toFixed(2)} / ${s.most.toFixed(2)} ms`;
    });
    console.log(`| ${tables[0][row][0]} | ${cells.join(" | ")} |`);
  }
  const memory = spreadOver(results.map((r) => r.hostKbPerPlayer + r.gamesKbPerPlayer));
  const hostMemory = spreadOver(results.map((r) => r.hostKbPerPlayer));
  for (const what of Object.keys(watcherRatios(results[0]))) {
    const s = spreadOver(results.map((r) => watcherRatios(r)[what]));
    console.log(`latency with a watcher / without, ${what}: ${s.least.toFixed(2)} / ${s.median.toFixed(2)} / ${s.most.toFixed(2)} ×`);
  }
  const perWatcher = spreadOver(results.map((r) => r.watched.hostKbPerWatcher));
  const perMinute = spreadOver(results.map((r) => r.recordingBytesPerMinute / 1024));
  console.log(`host's memory per watcher: ${perWatcher.least.toFixed(1)} / ${perWatcher.median.toFixed(1)} / ${perWatcher.most.toFixed(1)} kB`);
  console.log(`recordings per player and minute of play: ${perMinute.least.toFixed(1)} / ${perMinute.median.toFixed(1)} / ${perMinute.most.toFixed(1)} kB`);
  console.log(`\nmemory per player, host and game: ${memory.least.toFixed(0)} / ${memory.median.toFixed(0)} / ${memory.most.toFixed(0)} kB` +
    ` (the host's part ${hostMemory.least.toFixed(0)} / ${hostMemory.median.toFixed(0)} / ${hostMemory.most.toFixed(0)} kB)`);
}

// --- the runs ---

const zuvav = process.env.ZUVAV_BINARY;
if (!zuvav) throw new Error("ZUVAV_BINARY names the launcher for the local baselines");
console.log(`# zuvav-serve under load: ${players} players, ${keysEach} keys each spread, ${rounds} rounds of keys together, ` +
  `${runs} runs; clients on ${clientThreads} threads`);
console.log(`started ${new Date().toISOString()}, ${machine()}; the host's extra arguments: ${process.env.SERVE_ARGUMENTS ?? "none"}`);
const locals = [];
const results = [];
for (let run = 0; run < runs; ++run) {
  locals.push(await localRun(zuvav));
  results.push(await hostRun());
  printRun(run, locals[run], results[run]);
}
printSummary(locals, results);
console.log(`\nended ${new Date().toISOString()}, ${machine()}`);
