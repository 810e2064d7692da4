// A share of the load benchmark's players, on a thread of its own so that
// the clients' own work on many answers at once does not stand in the
// host's figures. Told by load.mjs what to do; answers with latencies.
//
//   { seat: [{ name, cookie, localAddress }], port, origin }  -> { seated }
//   { spread: KEYS }                 each presses V and Esc in turn, 100-300 ms apart,
//                                    starting at a moment of its own in the first 300 ms
//   { together: KEY, at: BIGINT }    every player presses KEY at that instant (hrtime)
//   { watch: [{ name, cookie, localAddress }], port, origin }  -> { watching }
//                                    each opens /api/watch/NAME and waits for the screen
//   { unwatch: true }                -> { bytes }: what the watchers received, and closes them
//   { close: true }
import { parentPort } from "node:worker_threads";
import WebSocket from "ws";

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const now = () => process.hrtime.bigint();
const flat = (text) => text.replace(/\x1b(\[[0-9;?]*[ -/]*[@-~]|\][^\x07]*\x07|[()][0-9A-Za-z]|[=>78])/g, "").replace(/\s/g, "");

// One player: the screen as text without escapes or blanks, enough to tell
// where the game is; a key's latency runs to the first output after it,
// timed as the output arrives, before anything else is done with it.
class LoadPlayer {
  constructor(port, origin, cookie, localAddress) {
    this.chunks = [];
    this.flatSeen = "";
    this.waiters = [];
    this.socket = new WebSocket(`ws://127.0.0.1:${port}/play`, { headers: { Cookie: cookie }, origin, localAddress });
    this.opened = new Promise((resolve, reject) => { this.socket.on("open", resolve); this.socket.on("error", reject); });
    this.socket.on("message", (data, binary) => {
      if (!binary) return;
      const at = now();
      this.chunks.push(data);
      for (const waiter of this.waiters.splice(0)) waiter(at);
    });
  }
  // What the screen has shown since the last key, made plain only when asked.
  get seen() {
    if (this.chunks.length) {
      this.flatSeen = (this.flatSeen + this.chunks.map((c) => flat(c.toString("utf8"))).join("")).slice(-4000);
      this.chunks = [];
    }
    return this.flatSeen;
  }
  set seen(text) {
    this.chunks = [];
    this.flatSeen = text;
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
  // Sends the key and resolves with its latency in milliseconds.
  timedPress(keys) {
    this.seen = "";
    const answered = this.next();
    const start = now();
    this.socket.send(`k${keys}`);
    return answered.then((at) => Number(at - start) / 1e6);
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
    await this.waitFor("BEFORE YOUR FIRST FIGHT");  // the rules of a fight, once
    this.press(" ");
    await this.waitFor("PRESS ANY KEY");
    const cleared = this.next();
    this.press(" ");
    await cleared;
    await sleep(50);  // what the last key still had to say
  }
  // After a V the stats are drawn whole; after an Esc the fight is back.
  async settle(key) {
    if (key === "v") await this.waitFor("PRESS ANY KEY");
    await sleep(30);
  }
  // Each player starts at a moment of its own, as far apart as its keys
  // are: started together, the first keys would be a round of keys together.
  async pressSpread(count) {
    const latencies = { v: [], esc: [] };
    await sleep(Math.random() * 300);
    for (let i = 0; i < count; ++i) {
      const key = i % 2 === 0 ? "v" : "\x1b";
      (key === "v" ? latencies.v : latencies.esc).push(await this.timedPress(key));
      await this.settle(key);
      await sleep(100 + Math.random() * 200);
    }
    return latencies;
  }
}

// Sleeps, then spins, until the instant.
async function until(at) {
  const left = Number(at - now()) / 1e6;
  if (left > 3) await sleep(left - 3);
  while (now() < at) { /* the last milliseconds exactly */ }
}

// A watcher: takes the game's output and counts it, and sends nothing.
class LoadWatcher {
  constructor(port, origin, name, cookie, localAddress) {
    this.bytes = 0;
    this.socket = new WebSocket(`ws://127.0.0.1:${port}/api/watch/${encodeURIComponent(name)}`,
      { headers: { Cookie: cookie }, origin, localAddress });
    this.screen = new Promise((resolve, reject) => {
      this.socket.on("message", (data, binary) => {
        if (!binary) return;
        this.bytes += data.length;
        resolve();
      });
      this.socket.on("error", reject);
      this.socket.on("close", () => reject(new Error(`a watcher of ${name} was closed`)));
    });
    this.screen.catch(() => {});
  }
}

let players = [];
let watchers = [];
parentPort.on("message", async (message) => {
  try {
    if (message.seat) {
      players = message.seat.map((p) => new LoadPlayer(message.port, message.origin, p.cookie, p.localAddress));
      await Promise.all(players.map((player, i) => player.intoFights(message.seat[i].name)));
      parentPort.postMessage({ seated: players.length });
    } else if (message.spread) {
      const each = await Promise.all(players.map((p) => p.pressSpread(message.spread)));
      parentPort.postMessage({ v: each.flatMap((l) => l.v), esc: each.flatMap((l) => l.esc) });
    } else if (message.together) {
      await until(message.at);
      const latencies = await Promise.all(players.map((p) => p.timedPress(message.together)));
      await Promise.all(players.map((p) => p.settle(message.together)));
      parentPort.postMessage({ latencies });
    } else if (message.watch) {
      watchers = message.watch.map((w) => new LoadWatcher(message.port, message.origin, w.name, w.cookie, w.localAddress));
      await Promise.all(watchers.map((w) => w.screen));
      parentPort.postMessage({ watching: watchers.length });
    } else if (message.unwatch) {
      const bytes = watchers.reduce((sum, w) => sum + w.bytes, 0);
      for (const w of watchers) w.socket.close();
      watchers = [];
      parentPort.postMessage({ bytes });
    } else if (message.close) {
      for (const p of players) p.socket.close();
      parentPort.postMessage({ closed: true });
    }
  } catch (error) {
    parentPort.postMessage({ error: `${error.stack ?? error}` });
  }
});
