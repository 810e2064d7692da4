// Where players meet, in a real browser (Chromium): one player plays while
// another watches, and the watcher's terminal shows the player's cells;
// the watcher's keys change nothing; the lobby lists the game and drops it
// when it ends; a recording replays to the screen the game showed last; the
// hall of fame shows a character that died here; a player who refuses
// watchers cannot be watched.
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { test } from "node:test";
import { browserPath, enter, launch, openDoor, PageScreen } from "./browser_harness.mjs";
import * as flow from "./game_flow.mjs";
import { signUp, startHost, waitUntil } from "./host_harness.mjs";

if (!browserPath) {
  console.log("SKIP: no chromium on PATH (or in CHROMIUM) to run the browser test with");
  process.exit(77);
}

// A player signed in on a page of their own browser, in their game: its
// title is on the screen, so the sign-up's cookie is set before another page
// of that browser needs it (the password's hashing may take a while).
async function playerPage(host, browser, name) {
  const page = await openDoor(browser.context, host);
  await enter(page, "#sign-up", name, "correct horse");
  const screen = new PageScreen(page);
  await screen.waitFor(flow.kTitle);
  return { page, screen };
}

async function sameCells(player, watcher) {
  let seen = "";
  await waitUntil(async () => {
    const [mine, theirs] = [await player.cells(), await watcher.cells()];
    const differ = mine.split("\n").map((row, y) => [y, row, theirs.split("\n")[y]]).filter(([, a, b]) => a !== b);
    seen = differ.slice(0, 3).map(([y, a, b]) => `row ${y}:\n  ${a}\n  ${b}`).join("\n");
    return differ.length === 0;
  }, () => `the watcher's cells equal the player's; they differ at\n${seen}`, 5000);
}

test("a watcher sees the player's screen cell by cell, follows it, and its keys change nothing", async (t) => {
  const host = await startHost();
  t.after(() => host.stop());
  const alda = await launch();
  t.after(() => alda.close());
  const bob = await launch();
  t.after(() => bob.close());
  const { page, screen } = await playerPage(host, alda, "Alda");
  await playerPage(host, bob, "Bob");

  const watchPage = await bob.context.newPage();
  await watchPage.goto(`${host.origin}/watch/Alda`);
  const watcher = new PageScreen(watchPage, "#watch-terminal");
  await watcher.waitFor(flow.kTitle);
  await sameCells(screen, watcher);
  await waitUntil(async () => (await page.textContent("#watchers")) === "1 watches.", () => "the player told of the watcher");

  await flow.newCharacter(screen, "Heroine");
  await sameCells(screen, watcher);

  // Keys typed on the watcher's page go nowhere.
  const before = await screen.text();
  await watchPage.click("#watch-terminal");
  await watchPage.keyboard.type("vvv");
  await watchPage.keyboard.press("Escape");
  await new Promise((resolve) => setTimeout(resolve, 500));
  assert.equal(await screen.text(), before);
  assert.ok(!(await screen.hasText("CHARACTER STATS")));
  await flow.fightOnce(screen);
  await sameCells(screen, watcher);
  assert.equal(await watchPage.textContent("#message"), "", "the watcher is still watching");
});

test("the lobby lists a game as it goes and drops it when it ends; its recording replays to its last screen", async (t) => {
  const host = await startHost();
  t.after(() => host.stop());
  const alda = await launch();
  t.after(() => alda.close());
  const bob = await launch();
  t.after(() => bob.close());
  const requests = [];
  bob.context.on("request", (r) => requests.push(r.url()));
  const { page, screen } = await playerPage(host, alda, "Alda");
  await playerPage(host, bob, "Bob");
  const lobby = await bob.context.newPage();
  await lobby.goto(`${host.origin}/games`);
  const row = () => lobby.locator('#games tbody tr[data-player="Alda"]');
  await waitUntil(async () => (await row().count()) === 1, () => "Alda's game in the lobby");
  await flow.newCharacter(screen, "Heroine");
  await waitUntil(async () => (await row().textContent()).includes("fight"), () => "the lobby shows the fight");
  assert.match(await row().textContent(), /Heroine.*WARRIOR.*1.*fight/);

  // The tab closes in the middle of a fight: the recording ends on that screen.
  const last = await screen.text();
  await page.close();
  await waitUntil(async () => (await row().count()) === 0, () => "the game gone from the lobby");
  await waitUntil(() => host.log().includes("game ended for Alda"), () => host.log());

  const recordings = await bob.context.newPage();
  await recordings.goto(`${host.origin}/recordings/Alda`);
  await recordings.locator("#recordings tbody tr button", { hasText: "play" }).first().click();
  const replayed = async () => (await recordings.evaluate(() =>
    [...document.querySelectorAll("#player .ap-line")].map((line) => line.textContent.replace(/\u00a0/g, " ").trimEnd()).join("\n")));
  const lastRows = last.split("\n").map((line) => line.trimEnd()).join("\n");
  await waitUntil(async () => (await replayed()).trimEnd() === lastRows.trimEnd(),
    async () => `the replay ends on the game's last screen:\n${await replayed()}\n---\n${lastRows}`, 30000);
  assert.ok(!(await recordings.evaluate(() => document.querySelector("#recordings tbody tr td:last-child button"))),
    "no remove button for another player");
  const foreign = requests.filter((url) => !url.startsWith(`${host.origin}/`) && !url.startsWith(`ws://127.0.0.1:${host.port}/`));
  assert.deepEqual(foreign, [], "the lobby and the recordings' player fetched nothing from anywhere else");
});

test("the hall of fame shows a character that died here, with its last screen", async (t) => {
  const host = await startHost();
  t.after(() => host.stop());
  const browser = await launch();
  t.after(() => browser.close());
  const cookie = await signUp(host, "Carol", "correct horse");
  assert.ok(cookie);
  for (const file of ["CHARACTR.BAK", "CHARACTR.KEP"]) {
    fs.writeFileSync(path.join(host.playerFolder("Carol"), file), flow.doomedWarrior("Doomed"));
  }
  const page = await openDoor(browser.context, host);
  await enter(page, "#sign-in", "Carol", "correct horse");
  const screen = new PageScreen(page);
  await flow.continueCharacter(screen, "Doomed");
  await flow.fightUntilKilled(screen);

  const scores = await browser.context.newPage();
  await scores.goto(`${host.origin}/scores`);
  const doomed = scores.locator("#scores tbody tr", { hasText: "Doomed" });
  await waitUntil(async () => (await doomed.count()) === 1, () => "Doomed in the hall of fame");
  assert.match(await doomed.textContent(), /Carol.*Doomed.*WARRIOR.*KILLED/);
  await doomed.locator("a").click();
  await scores.waitForSelector("#record:not([hidden])");
  assert.match(await scores.textContent("#character"), /WeaponBROADSWORD/);
  assert.match(await scores.textContent("#dump"), /YOU FAILED IN YOUR QUEST!/);
});

test("a player who refuses watchers cannot be watched, and those watching are sent away", async (t) => {
  const host = await startHost();
  t.after(() => host.stop());
  const alda = await launch();
  t.after(() => alda.close());
  const bob = await launch();
  t.after(() => bob.close());
  const { page, screen } = await playerPage(host, alda, "Alda");
  await playerPage(host, bob, "Bob");
  const watchPage = await bob.context.newPage();
  await watchPage.goto(`${host.origin}/watch/Alda`);
  await new PageScreen(watchPage, "#watch-terminal").waitFor(flow.kTitle);

  await page.check("#refuse-watchers");
  await waitUntil(async () => (await watchPage.textContent("#message")) === "That player does not take watchers.",
    () => "the watcher sent away");
  const again = await bob.context.newPage();
  await again.goto(`${host.origin}/watch/Alda`);
  await waitUntil(async () => (await again.textContent("#message")) === "That player does not take watchers.",
    () => "a new watcher refused");
  assert.ok(!(await new PageScreen(again, "#watch-terminal").hasText(flow.kTitle)), "nothing of the game shown");

  // The setting stays with the account.
  await page.reload();
  await waitUntil(async () => page.isChecked("#refuse-watchers"), () => "the box still ticked");
});
