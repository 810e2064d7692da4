// The steps through the game that the tests take, in one place, for any
// screen that can `press(keys)` and `waitFor(text)`: the page in a browser
// or a WebSocket player. Only these know the launcher's screens.
export const kTitle = "Press any key to continue";
export const kCombat = "(F) FIGHT";

export async function pastTitle(screen) {
  await screen.waitFor(kTitle);
  await screen.press(" ");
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
  await screen.waitFor(kCombat);
}

// From the title back to the fights with the character kept from before.
export async function continueCharacter(screen, name) {
  await pastTitle(screen);
  await screen.waitFor(kCombat);
  await screen.waitFor(name);
}

// One blow: on to an encounter with an enemy, then F; resolves once the
// exchange is on the screen.
export async function fightOnce(screen) {
  for (let tries = 0; tries < 20; ++tries) {
    await screen.waitFor("PRESS ANY KEY");
    const enemy = await screen.hasText("YOU ARE FIGHTING");
    await screen.press(" ");
    await screen.waitGone("PRESS ANY KEY");
    if (!enemy) {
      await screen.press("\r");  // Enter with no enemy: the next encounter
      continue;
    }
    await screen.press("f");
    await screen.waitFor(/YOU HIT FOR|YOU MISSED!/);
    return;
  }
  throw new Error("no enemy came in 20 encounters");
}

// S saves the game; the screen does not change, so the caller checks the file.
export async function save(screen) {
  await screen.press("s");
}

export async function quit(screen) {
  await screen.press("q");
}
