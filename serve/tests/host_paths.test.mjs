// The web player never sees the host's paths: the start menu names the
// player's game, not DATA/players/NAME.
import assert from "node:assert/strict";
import { test } from "node:test";
import * as flow from "./game_flow.mjs";
import { Player, signUp, startHost } from "./host_harness.mjs";

test("the start menu names the player's game and shows nothing of the host's folders", async (t) => {
  const host = await startHost();
  t.after(() => host.stop());
  const game = await Player.open(host, await signUp(host, "Alda", "aldas password"));
  t.after(() => game.drop());
  await flow.pastTitle(game);
  await game.waitFor("GAME FOLDER: Alda");
  const screen = game.text();
  assert.ok(!screen.includes(host.folder), screen);
  assert.ok(!screen.includes("players"), screen);
});
