// The whole loop in a real browser (Chromium, driven by playwright-core):
// sign up, the title, a new character, a fight, a save, the tab closed,
// a wrong password refused, signed in again and the character found; the
// box-drawing characters and colours as the game paints them, the window
// too small and large again, and Ctrl-C ending the game.
import assert from "node:assert/strict";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { test } from "node:test";
import { chromium } from "playwright-core";
import * as flow from "./game_flow.mjs";
import { handedOff, kWait, startHost, waitUntil } from "./host_harness.mjs";

function onPath(names) {
  for (const folder of (process.env.PATH ?? "").split(":")) {
    for (const name of names) {
      const candidate = path.join(folder, name);
      try {
        fs.accessSync(candidate, fs.constants.X_OK);
        return candidate;
      } catch {}
    }
  }
  return null;
}

const browserPath = process.env.CHROMIUM ?? onPath(["chromium", "chromium-browser"]);
if (!browserPath) {
  console.log("SKIP: no chromium on PATH (or in CHROMIUM) to run the browser test with");
  process.exit(77);
}

async function launch() {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), "vk-browser-"));
  const args = ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
    "--disable-component-update", "--disable-sync"];
  // Chromium will not start as root without it; nobody else needs it.
  if (process.getuid?.() === 0) args.push("--no-sandbox");
  const removeProfile = () => fs.rmSync(profile, { recursive: true, force: true });
  let context;
  try {
    context = await chromium.launchPersistentContext(profile, {
      executablePath: browserPath, headless: true, args, viewport: { width: 1100, height: 700 },
    });
  } catch (error) {
    removeProfile();
    throw error;
  }
  return { context, close: async () => { await context.close(); removeProfile(); } };
}

// The terminal numbers its palette the ANSI way (red before blue); the
// game numbers its colours the text-mode way (blue before red).
const kGameColorOfAnsi = [0, 4, 2, 6, 1, 5, 3, 7];

// The page's terminal as the flow's screen: its rows as the browser shows
// them, and keys typed on the keyboard.
class PageScreen {
  constructor(page) { this.page = page; }
  text() {
    return this.page.evaluate(() =>
      [...document.querySelectorAll("#terminal .xterm-rows > div")].map((row) => row.textContent.replace(/\u00a0/g, " ")).join("\n"));
  }
  // The game's colour number (0 to 15) the text is painted in, or null.
  async colorOf(text) {
    const ansi = await this.page.evaluate((wanted) => {
      for (const span of document.querySelectorAll("#terminal .xterm-rows span")) {
        if (span.textContent.replace(/\u00a0/g, " ").includes(wanted)) {
          const match = /xterm-fg-(\d+)/.exec(span.className);
          return match ? Number(match[1]) : -1;
        }
      }
      return null;
    }, text);
    return ansi === null || ansi < 0 ? ansi : kGameColorOfAnsi[ansi % 8] + (ansi >= 8 ? 8 : 0);
  }
  async press(keys) {
    const named = { "\r": "Enter", "\x1b": "Escape", "\x03": "Control+c" };
    if (named[keys]) await this.page.keyboard.press(named[keys]);
    else await this.page.keyboard.type(keys);
  }
  async hasText(wanted) { return (await this.text()).includes(wanted); }
  waitFor(wanted, timeout = kWait) {
    const found = async () => {
      const text = await this.text();
      return wanted instanceof RegExp ? wanted.test(text) : text.includes(wanted);
    };
    return waitUntil(found, () => `${wanted} in the browser`, timeout);
  }
  waitGone(unwanted) { return waitUntil(async () => !(await this.hasText(unwanted)), () => `${unwanted} gone in the browser`); }
  waitChange(before) { return waitUntil(async () => (await this.text()) !== before, () => "a change in the browser"); }
}

async function openDoor(context, host) {
  const page = await context.newPage();
  await page.goto(`${host.origin}/`);
  return page;
}

async function enter(page, button, name, password) {
  await page.fill("#name", name);
  await page.fill("#password", password);
  await page.click(button);
}

test("a player signs up, plays, saves, closes the tab and finds the character again", async (t) => {
  const host = await startHost();
  t.after(() => host.stop());
  const browser = await launch();
  t.after(() => browser.close());
  const requests = [];
  browser.context.on("request", (r) => requests.push(r.url()));

  let page = await openDoor(browser.context, host);
  await enter(page, "#sign-up", "Alice", "correct horse");
  let screen = new PageScreen(page);
  await screen.waitFor(flow.kTitle);
  assert.equal(await screen.colorOf("KESTRAVO SOFTWARE INC."), 10);
  assert.equal(await screen.colorOf("VORNAL KEEPER"), 11);
  assert.equal(await screen.colorOf(flow.kTitle), 15);

  await flow.newCharacter(screen, "Heroine");
  const combat = await screen.text();
  for (const box of ["\u2554\u2550", "\u2550\u2557", "\u2560\u2550", "\u256c", "\u2569", "\u2566", "\u2551"]) {
    assert.ok(combat.includes(box), `the box character ${box} on the screen`);
  }
  assert.equal(await screen.colorOf("(F) FIGHT"), 11);
  assert.equal(await screen.colorOf("(Q) QUIT GAME"), 15);
  assert.equal(await screen.colorOf("MENU OPTIONS"), 9);
  assert.equal(await screen.colorOf("NAME:"), 12);
  assert.equal(await screen.colorOf("GOLD:"), 14);
  try {
    await flow.fightOnce(screen);
  } catch (error) {
    console.log(await screen.text());
    throw error;
  }
  await flow.viewStats(screen);
  await flow.save(screen);
  const saved = path.join(host.playerFolder("Alice"), "VORNAL1.SAV");
  await waitUntil(() => fs.existsSync(saved), () => "VORNAL1.SAV in Alice's folder");

  // A window too small for the game gets its notice, and the game comes back.
  await page.setViewportSize({ width: 300, height: 200 });
  await screen.waitFor("WINDOW TOO SMALL");
  await page.setViewportSize({ width: 1100, height: 700 });
  await screen.waitFor(flow.kCombat);

  await page.close();
  await waitUntil(() => host.log().includes("game ended for Alice (exit status 0, hung up)"), () => host.log());
  assert.ok(handedOff(host, "Alice"));

  await browser.context.clearCookies();
  page = await openDoor(browser.context, host);
  await enter(page, "#sign-in", "Alice", "wrong horse");
  await waitUntil(async () => (await page.textContent("#message")) === "Wrong name or password.", () => "the refusal");
  assert.equal(await page.isVisible("#game"), false);
  await enter(page, "#sign-in", "alice", "correct horse");
  screen = new PageScreen(page);
  await flow.continueCharacter(screen, "Heroine");

  // Ctrl-C in a fight hands the character off and ends the game.
  await screen.press("\x03");
  await waitUntil(async () => (await page.textContent("#notice-text")) === "Your game has ended.", () => "the end notice");
  assert.ok(handedOff(host, "Alice"));

  const foreign = requests.filter((url) => !url.startsWith(`${host.origin}/`) && !url.startsWith(`ws://127.0.0.1:${host.port}/`));
  assert.deepEqual(foreign, [], "the page fetched nothing from anywhere else");
});
