// The steps through the game that the tests take, in one place, for any
// screen that can `press(keys)` and `waitFor(text)`: the page in a browser
// or a WebSocket player. Only these know the launcher's screens.
export const kTitle = "Press any key to continue";
export const kCombat = "(F) FIGHT";

export async function pastTitle(screen) {
  await screen.waitFor(kTitle);
  await screen.press(" ");
}

// Every fight opens with its encounter in the message box and waits for a
// key: this takes it, and the command loop waits for a command.
export async function intoCommandLoop(screen) {
  await screen.waitFor("PRESS ANY KEY");
  await screen.press(" ");
  await screen.waitGone("PRESS ANY KEY");
}

// From the title to the first fight with a new character of class 1.
export async function newCharacter(screen, name) {
  await pastTitle(screen);
  await screen.waitFor("(N) NEW CHARACTER");
  await screen.press("n");
  await screen.waitFor("WHAT IS YOUR CHARACTER'S NAME?");
  await screen.press(name);
  await screen.waitFor(`${name}_`);
  await screen.press("\r");
  await screen.waitFor("CHOOSE A CLASS");
  await screen.press("1");
  await screen.waitFor("BEFORE YOUR FIRST FIGHT");  // the rules of a fight, once
  await screen.press(" ");
  await screen.waitFor(kCombat);
  await intoCommandLoop(screen);
}

// From the title back to the fights with the character kept from before:
// the start menu's C (or Enter) continues.
export async function continueCharacter(screen, name) {
  await pastTitle(screen);
  await screen.waitFor("(C) CONTINUE");
  await screen.press("c");
  await screen.waitFor(kCombat);
  await screen.waitFor(`NAME:  ${name}`);
  await intoCommandLoop(screen);
}

// The enemy's name in its panel, "" when there is none.
export async function enemyName(screen) {
  const row = (await screen.text()).split("\n").find((line) => line.includes("╚═╗"));
  const match = row && /║\s+NAME:\s*(.*?)\s*╚═╗/.exec(row);
  return match ? match[1] : "";
}

// One blow from the command loop: on to an encounter with an enemy, then
// F; resolves in the command loop again once the exchange is on the screen
// (a kill's pages and the next encounter taken with a key each, a weapon
// found after a kill declined).
export async function fightOnce(screen) {
  for (let tries = 0; tries < 20; ++tries) {
    if (!(await enemyName(screen))) {
      await screen.press("\r");  // Enter with no enemy: the next encounter
      await intoCommandLoop(screen);
      continue;
    }
    await screen.press("f");
    await screen.waitFor(/YOU HIT FOR|YOU MISSED!|YOU KILLED IT!/);
    for (let pages = 0; pages < 10; ++pages) {
      const question = await screen.hasText("DO YOU WANT IT? (Y/N)");
      if (!question && !(await screen.hasText("PRESS ANY KEY"))) break;
      const before = await screen.text();
      await screen.press(question ? "n" : " ");
      await screen.waitChange(before);
    }
    return;
  }
  throw new Error("no enemy came in 20 encounters");
}

// S saves the game; the screen does not change, so the caller checks the file.
export async function save(screen) {
  await screen.press("s");
}

// V shows the character's stats in the message box; Esc skips the rest of
// the pages and goes back to the fight.
export async function viewStats(screen) {
  await screen.press("v");
  await screen.waitFor("CHARACTER STATS");
  await screen.press("\x1b");
  await screen.waitGone("CHARACTER STATS");
}

// The character file of a warrior with one hit point left, as the game
// writes it: the next blow of an enemy kills it.
export function doomedWarrior(name) {
  const off = Array(11).fill('"OFF"').join(",");
  return `"${name}"\r\n"WARRIOR",1\r\n0,0\r\n1,12000\r\n0,0\r\n45,10,40,15\r\n"BROADSWORD",45,2025\r\n"1","/",""\r\n${off}\r\n`;
}

// From the command loop, fights until the character is killed, taking the
// death's pages; resolves at the start menu that follows.
export async function fightUntilKilled(screen) {
  for (let keys = 0; keys < 300; ++keys) {
    if (await screen.hasText("YOU HAVE BEEN KILLED!")) {
      await screen.press(" ");
      await screen.waitFor("YOU FAILED IN YOUR QUEST!");
      await screen.press(" ");
      await screen.waitFor("(N) NEW CHARACTER");
      return;
    }
    const before = await screen.text();
    // A page to take, a weapon declined, an enemy fought, or the next encounter.
    if (await screen.hasText("DO YOU WANT IT? (Y/N)")) await screen.press("n");
    else if (await screen.hasText("PRESS ANY KEY")) await screen.press(" ");
    else await screen.press((await enemyName(screen)) ? "f" : "\r");
    await screen.waitChange(before);
  }
  throw new Error("the character outlived 300 keys");
}
