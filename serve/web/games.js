// The lobby: the games in progress, asked of the host every two seconds.
"use strict";

(() => {
  const { $, cell, getJson, segment, say } = globalThis.meeting;
  const kEvery = 2000;

  function idle(seconds) {
    if (seconds < 60) return `${seconds} s ago`;
    if (seconds < 3600) return `${Math.floor(seconds / 60)} min ago`;
    return `${Math.floor(seconds / 3600)} h ago`;
  }

  function show(games) {
    const body = $("games").tBodies[0];
    body.replaceChildren(...games.map((game) => {
      const row = document.createElement("tr");
      row.dataset.player = game.player;
      row.append(cell(game.player), cell(game.character), cell(game.class), cell(game.level, { number: true }),
        cell(game.place), cell(idle(game.idleSeconds)), cell(String(game.watchers), { number: true }),
        game.takesWatchers ? cell("watch", { href: `/watch/${segment(game.player)}` }) : cell("no watchers"),
        game.takesWatchers ? cell("recordings", { href: `/recordings/${segment(game.player)}` }) : cell(""));
      return row;
    }));
    $("none").hidden = games.length > 0;
  }

  async function refresh() {
    try {
      show((await getJson("/api/games")).games);
      say("");
    } catch (error) {
      say(error.message);
    }
    setTimeout(refresh, kEvery);
  }
  refresh();
})();
