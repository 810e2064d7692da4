// Watching a game: a terminal that takes no keys. The host sends the
// game's size as "size:COLUMNS ROWS", then its screen and output as binary
// messages, and a notice ("word:sentence") when the watching ends. The
// page sends nothing: the terminal's keys go nowhere.
"use strict";

(() => {
  const { $, nameAfter, segment, say } = globalThis.meeting;
  const player = nameAfter("/watch/");
  const kLargestFont = 20;
  const kSmallestFont = 6;
  $("watched").textContent = `Watching ${player}`;
  document.title = `Vornal Keeper: watching ${player}`;

  const terminal = new Terminal({ theme: globalThis.vornalTheme, fontFamily: "monospace", scrollback: 0,
    cursorBlink: false, disableStdin: true, customGlyphs: true, cols: 80, rows: 25 });
  const fit = new FitAddon.FitAddon();
  terminal.loadAddon(fit);
  terminal.open($("watch-terminal"));

  // The largest font at which the game's size fits the window.
  function sizeFont() {
    for (let size = kLargestFont; size >= kSmallestFont; --size) {
      terminal.options.fontSize = size;
      const room = fit.proposeDimensions();
      if (room && room.cols >= terminal.cols && room.rows >= terminal.rows) return;
    }
  }
  window.addEventListener("resize", sizeFont);

  const scheme = location.protocol === "https:" ? "wss:" : "ws:";
  const socket = new WebSocket(`${scheme}//${location.host}/api/watch/${segment(player)}`);
  socket.binaryType = "arraybuffer";
  let told = false;
  socket.onmessage = (event) => {
    if (typeof event.data !== "string") {
      terminal.write(new Uint8Array(event.data));
      return;
    }
    const colon = event.data.indexOf(":");
    const kind = event.data.slice(0, colon);
    const text = event.data.slice(colon + 1);
    if (kind === "size") {
      const [columns, rows] = text.split(" ").map(Number);
      terminal.resize(columns, rows);
      sizeFont();
      return;
    }
    told = true;
    say(text);
  };
  socket.onclose = () => { if (!told) say("The connection to the host was lost."); };
})();
