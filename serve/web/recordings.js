// A player's recordings: each plays here (asciinema-player), downloads to
// play in a terminal (asciinema play FILE), and its own player may remove it.
"use strict";

(() => {
  const { $, cell, getJson, nameAfter, segment, say } = globalThis.meeting;
  const player = nameAfter("/recordings/");
  $("heading").textContent = `Recordings of ${player}`;
  const base = `/api/recordings/${segment(player)}`;
  let shown = null;

  // "20261225-154301-2.cast" begins at 2026-12-25 15:43:01.
  function began(file) {
    const m = /^(\d{4})(\d{2})(\d{2})-(\d{2})(\d{2})(\d{2})/.exec(file);
    return m ? `${m[1]}-${m[2]}-${m[3]} ${m[4]}:${m[5]}:${m[6]}` : file;
  }

  function button(text, action) {
    const td = document.createElement("td");
    const b = document.createElement("button");
    b.type = "button";
    b.textContent = text;
    b.addEventListener("click", action);
    td.append(b);
    return td;
  }

  // A recording of a game in progress may end in half a line: it plays up to its last whole one.
  async function play(file) {
    const response = await fetch(`${base}/${file}`, { credentials: "same-origin" });
    if (!response.ok) { say((await response.text()).trim()); return; }
    const text = await response.text();
    const whole = text.slice(0, text.lastIndexOf("\n") + 1);
    if (shown) shown.dispose();
    $("player").replaceChildren();
    $("player").dataset.file = file;
    shown = AsciinemaPlayer.create({ data: whole }, $("player"), { autoPlay: true, idleTimeLimit: 2, fit: false,
      terminalFontFamily: "monospace" });
  }

  async function remove(file) {
    const response = await fetch(`${base}/${file}/delete`, { method: "POST", credentials: "same-origin" });
    say((await response.text()).trim());
    load();
  }

  async function load() {
    let list;
    try {
      list = await getJson(base);
    } catch (error) {
      say(error.message);
      return;
    }
    $("recordings").tBodies[0].replaceChildren(...list.recordings.map((r) => {
      const row = document.createElement("tr");
      row.dataset.file = r.file;
      row.append(cell(began(r.file)), cell(`${Math.ceil(r.bytes / 1024)} kB`, { number: true }),
        button("play", () => play(r.file)), cell("download", { href: `${base}/${r.file}` }),
        list.own ? button("remove", () => remove(r.file)) : cell(""));
      return row;
    }));
    $("none").hidden = list.recordings.length > 0;
  }
  load();
})();
