// Runs the real zuvav-serve on a free loopback port with a data folder of
// its own, and talks to it the way the page does: forms over HTTP, then a
// WebSocket whose output goes into a headless terminal that the tests read.
// Waits poll the screen with a deadline; nothing waits a fixed time.
import { spawn } from "node:child_process";
import fs from "node:fs";
import http from "node:http";
import os from "node:os";
import path from "node:path";
import headless from "@xterm/headless";
import WebSocket from "ws";

const { Terminal } = headless;
export const kWait = 20000;

export function serveBinary() {
  const binary = process.env.SERVE_BINARY;
  if (!binary) throw new Error("SERVE_BINARY names the zuvav-serve to test");
  return binary;
}

// Polls `check` until it returns something true; throws with `describe()` at the deadline.
export async function waitUntil(check, describe, timeout = kWait) {
  const deadline = Date.now() + timeout;
  for (;;) {
    const result = await check();
    if (result) return result;
    if (Date.now() > deadline) throw new Error(`gave up waiting: ${describe()}`);
    await new Promise((resolve) => setTimeout(resolve, 25));
  }
}

// Starts zuvav-serve on the host's data folder; resolves once it listens.
// `runAs` is a command line that runs it (setpriv as another user, say).
async function launch(host, extraArguments, runAs = []) {
  const command = [...runAs, serveBinary(), "--data", host.data, "--port", "0", ...extraArguments];
  const child = spawn(command[0], command.slice(1), { stdio: ["ignore", "pipe", "pipe"] });
  child.stderr.on("data", (chunk) => { host.logged += chunk; });
  const exited = new Promise((resolve) => child.on("exit", (code, signal) => resolve({ code, signal })));
  let out = "";
  const port = await new Promise((resolve, reject) => {
    child.stdout.on("data", (chunk) => {
      out += chunk;
      const match = /listening on \S+ port (\d+)/.exec(out);
      if (match) resolve(Number(match[1]));
    });
    exited.then(({ code }) => reject(new Error(`zuvav-serve ended (${code}) before listening:\n${host.logged}`)));
  });
  Object.assign(host, { port, origin: `http://127.0.0.1:${port}`, child, exited });
}

// The host on a data folder of its own, removed by stop(), also when the
// host never came to listen. `prepare(data)` may fill the folder first.
export async function startHost(extraArguments = [], { prepare, runAs } = {}) {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), "vk-host-"));
  const host = {
    folder,
    data: path.join(folder, "data"),
    logged: "",
    log() { return this.logged; },
    playerFolder(name) { return path.join(this.data, "players", name); },
    // Ends the host and waits for it; the data folder stays.
    async halt() {
      if (this.child.exitCode === null && this.child.signalCode === null) this.child.kill("SIGTERM");
      await this.exited;
    },
    // Starts the host again on the same data folder, as its keeper would.
    async restart() {
      await this.halt();
      await launch(this, extraArguments, runAs);
    },
    async stop() {
      if (this.child) await this.halt();
      fs.rmSync(folder, { recursive: true, force: true });
    },
  };
  try {
    if (prepare) await prepare(host.data);
    await launch(host, extraArguments, runAs);
  } catch (error) {
    await host.stop();
    throw error;
  }
  return host;
}

// One HTTP request; resolves with the status, the headers and the body.
// `localAddress` is the loopback address it comes from.
export function request(host, { method = "GET", target = "/", headers = {}, body = "", localAddress } = {}) {
  return new Promise((resolve, reject) => {
    const req = http.request(
      { host: "127.0.0.1", port: host.port, method, path: target, localAddress,
        headers: { Host: `127.0.0.1:${host.port}`, ...headers } },
      (res) => {
        let text = "";
        res.setEncoding("utf8");
        res.on("data", (chunk) => { text += chunk; });
        res.on("end", () => resolve({ status: res.statusCode, headers: res.headers, body: text.trim() }));
      },
    );
    req.on("error", reject);
    req.end(body);
  });
}

// Posts a form as the page does; `origin` stands in for the page's origin.
export function postForm(host, target, fields, { origin = host.origin, cookie, localAddress } = {}) {
  const headers = { "Content-Type": "application/x-www-form-urlencoded" };
  if (origin) headers.Origin = origin;
  if (cookie) headers.Cookie = cookie;
  return request(host, { method: "POST", target, headers, body: new URLSearchParams(fields).toString(), localAddress });
}

// The session cookie a sign-up or sign-in set, as a Cookie header's value.
export function cookieOf(response) {
  return setCookie(response, "vk_session");
}

// The device cookie a sign-up or sign-in set, likewise.
export function deviceCookieOf(response) {
  return setCookie(response, "vk_device");
}

function setCookie(response, name) {
  const found = (response.headers["set-cookie"] ?? []).find((c) => c.startsWith(`${name}=`));
  return found ? found.split(";")[0] : null;
}

// Whether a user of this id can reach `folder` (pass through every folder
// above it), for a host run as another user.
export function reachableBy(uid, folder) {
  for (let at = path.resolve(folder); at !== path.dirname(at); at = path.dirname(at)) {
    const { mode, uid: owner } = fs.statSync(path.dirname(at));
    if ((mode & 0o001) === 0 && owner !== uid) return false;
  }
  return true;
}

// Runs `zuvav-serve accounts --data DATA ...words` with `input` on its
// standard input; resolves with its status and what it wrote.
export function accountsCommand(host, words, input = "") {
  return new Promise((resolve) => {
    const child = spawn(serveBinary(), ["accounts", "--data", host.data, ...words], { stdio: ["pipe", "pipe", "pipe"] });
    let out = "";
    let errors = "";
    child.stdout.on("data", (chunk) => { out += chunk; });
    child.stderr.on("data", (chunk) => { errors += chunk; });
    child.on("close", (status) => resolve({ status, out, errors }));
    child.stdin.on("error", () => {});  // a command that ends before it reads
    child.stdin.end(input);
  });
}

export async function signUp(host, name, password, { localAddress } = {}) {
  const response = await postForm(host, "/api/signup", { name, password }, { localAddress });
  if (response.status !== 200) throw new Error(`sign-up of ${name} refused: ${response.status} ${response.body}`);
  return cookieOf(response);
}

// A player's WebSocket with a headless terminal of the size it announces.
export class Player {
  constructor(socket, columns, rows) {
    this.socket = socket;
    this.terminal = new Terminal({ cols: columns, rows, allowProposedApi: true, scrollback: 0 });
    this.notices = [];
    this.closed = new Promise((resolve) => socket.on("close", (code, reason) => resolve({ code, reason: `${reason}` })));
    socket.on("message", (data, binary) => {
      if (binary) this.terminal.write(new Uint8Array(data));
      else this.notices.push(`${data}`);
    });
    socket.on("error", () => {});
  }

  // Opens /play with the cookie; `origin` and `target` may be changed to try what a page may not.
  // `localAddress` is the loopback address it comes from.
  static open(host, cookie, { origin = host.origin, target = "/play", columns = 80, rows = 25, localAddress } = {}) {
    const headers = {};
    if (cookie) headers.Cookie = cookie;
    return new Promise((resolve, reject) => {
      const socket = new WebSocket(`ws://127.0.0.1:${host.port}${target}`, { headers, origin, maxPayload: 1 << 20, localAddress });
      socket.on("unexpected-response", (req, res) => reject(Object.assign(new Error(`refused: ${res.statusCode}`), { status: res.statusCode })));
      socket.on("error", reject);
      socket.on("open", () => {
        const player = new Player(socket, columns, rows);
        player.resize(columns, rows);
        resolve(player);
      });
    });
  }

  send(message) {
    if (this.socket.readyState === WebSocket.OPEN) this.socket.send(message);
  }
  press(keys) { this.send(`k${keys}`); }
  resize(columns, rows) {
    this.terminal.resize(columns, rows);
    this.send(`r${columns} ${rows}`);
  }

  rows() {
    const buffer = this.terminal.buffer.active;
    const rows = [];
    for (let y = 0; y < this.terminal.rows; ++y) rows.push(buffer.getLine(buffer.viewportY + y)?.translateToString(true) ?? "");
    return rows;
  }
  text() { return this.rows().join("\n"); }
  hasText(wanted) { return this.text().includes(wanted); }
  waitFor(wanted, timeout = kWait) {
    const found = () => (wanted instanceof RegExp ? wanted.test(this.text()) : this.text().includes(wanted));
    return waitUntil(found, () => `${wanted} on the screen:\n${this.text()}\nnotices: ${this.notices}`, timeout);
  }
  waitGone(unwanted, timeout = kWait) {
    return waitUntil(() => !this.text().includes(unwanted), () => `${unwanted} gone from the screen:\n${this.text()}`, timeout);
  }
  waitChange(before, timeout = kWait) {
    return waitUntil(() => this.text() !== before, () => `a change of the screen:\n${before}`, timeout);
  }
  waitNotice(word, timeout = kWait) {
    return waitUntil(() => this.notices.find((n) => n.startsWith(`${word}:`)), () => `notice ${word}, got ${this.notices}`, timeout);
  }
  close() { this.socket.close(); return this.closed; }
  drop() { this.socket.terminate(); return this.closed; }
}

// Whether the game folder's hand-off says the character was put away.
export function handedOff(host, name) {
  const options = path.join(host.playerFolder(name), "OPTIONS.DAT");
  return fs.existsSync(options) && fs.readFileSync(options, "latin1").startsWith('"QUIT"');
}

// A watcher's WebSocket (/api/watch/NAME) with a headless terminal that
// takes the game's size as the host announces it; it sends nothing unless
// a test makes it.
export class Watcher {
  constructor(socket) {
    this.socket = socket;
    this.terminal = new Terminal({ cols: 80, rows: 25, allowProposedApi: true, scrollback: 0 });
    this.notices = [];
    this.closed = new Promise((resolve) => socket.on("close", (code, reason) => resolve({ code, reason: `${reason}` })));
    socket.on("message", (data, binary) => {
      if (binary) return this.terminal.write(new Uint8Array(data));
      const text = `${data}`;
      const size = /^size:(\d+) (\d+)$/.exec(text);
      if (size) this.terminal.resize(Number(size[1]), Number(size[2]));
      else this.notices.push(text);
    });
    socket.on("error", () => {});
  }

  static open(host, cookie, name, { origin = host.origin } = {}) {
    const headers = cookie ? { Cookie: cookie } : {};
    return new Promise((resolve, reject) => {
      const socket = new WebSocket(`ws://127.0.0.1:${host.port}/api/watch/${encodeURIComponent(name)}`,
        { headers, origin, maxPayload: 1 << 20 });
      socket.on("unexpected-response", (req, res) => reject(Object.assign(new Error(`refused: ${res.statusCode}`), { status: res.statusCode })));
      socket.on("error", reject);
      socket.on("open", () => resolve(new Watcher(socket)));
    });
  }
}
for (const name of ["rows", "text", "hasText", "waitFor", "waitNotice", "close"]) {
  Watcher.prototype[name] = Player.prototype[name];
}

// Every cell of a headless terminal: its character, colours and boldness.
export function cellsOf(terminal) {
  const buffer = terminal.buffer.active;
  const cells = [];
  for (let y = 0; y < terminal.rows; ++y) {
    const line = buffer.getLine(buffer.viewportY + y);
    for (let x = 0; x < terminal.cols; ++x) {
      const cell = line?.getCell(x);
      cells.push(cell ? `${cell.getChars() || " "}|${cell.getFgColorMode()}:${cell.getFgColor()}|${cell.getBgColorMode()}:${cell.getBgColor()}|${cell.isBold()}` : "");
    }
  }
  return cells.join("\n");
}
