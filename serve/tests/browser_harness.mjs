// What the browser tests share: headless Chromium (driven by
// playwright-core) with a profile of its own, and the page's terminal read
// as the game flow's screen.
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { chromium } from "playwright-core";
import { kWait, waitUntil } from "./host_harness.mjs";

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

export const browserPath = process.env.CHROMIUM ?? onPath(["chromium", "chromium-browser"]);

export async function launch() {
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
// them, and keys typed on the keyboard. `terminal` selects the terminal's
// element: the player's (#terminal) or the watcher's (#watch-terminal).
export class PageScreen {
  constructor(page, terminal = "#terminal") {
    this.page = page;
    this.terminal = terminal;
  }
  text() {
    return this.page.evaluate((terminal) =>
      [...document.querySelectorAll(`${terminal} .xterm-rows > div`)].map((row) => row.textContent.replace(/\u00a0/g, " ")).join("\n"),
    this.terminal);
  }
  // Every row as its runs of cells: each run's text and the classes that
  // give its colours and weight (those of the cursor left out), so that two
  // terminals that show the same cells give the same.
  cells() {
    return this.page.evaluate((terminal) => [...document.querySelectorAll(`${terminal} .xterm-rows > div`)].map((row) => {
      const runs = [];
      for (const node of row.childNodes) {
        const classes = node.nodeType === 1 ? [...node.classList].filter((c) => !c.startsWith("xterm-cursor")).sort().join(".") : "";
        const text = node.textContent.replace(/\u00a0/g, " ");
        const last = runs.at(-1);
        if (last && last.classes === classes) last.text += text;
        else runs.push({ classes, text });
      }
      return runs.map((r) => `${r.classes}:${r.text}`).join("|");
    }).join("\n"), this.terminal);
  }
  // The game's colour number (0 to 15) the text is painted in, or null.
  async colorOf(text) {
    const ansi = await this.page.evaluate(([wanted, terminal]) => {
      for (const span of document.querySelectorAll(`${terminal} .xterm-rows span`)) {
        if (span.textContent.replace(/\u00a0/g, " ").includes(wanted)) {
          const match = /xterm-fg-(\d+)/.exec(span.className);
          return match ? Number(match[1]) : -1;
        }
      }
      return null;
    }, [text, this.terminal]);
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

export async function openDoor(context, host) {
  const page = await context.newPage();
  await page.goto(`${host.origin}/`);
  return page;
}

export async function enter(page, button, name, password) {
  await page.fill("#name", name);
  await page.fill("#password", password);
  await page.click(button);
}

