// The whole loop in a real browser (Chromium, driven by playwright-core):
// sign up, the title, a new character, a fight, a save, the tab closed,
// a wrong password refused, signed in again and the character found; the
// box-drawing characters and colours as the game paints them, the window
// too small and large again, and Ctrl-C ending the game.
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { test } from "node:test";
import { browserPath, enter, launch, openDoor, PageScreen } from "./browser_harness.mjs";
import * as flow from "./game_flow.mjs";
import { handedOff, startHost, waitUntil } from "./host_harness.mjs";

if (!browserPath) {
  console.log("SKIP: no chromium on PATH (or in CHROMIUM) to run the browser test with");
  process.exit(77);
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
