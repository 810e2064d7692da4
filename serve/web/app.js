// The page: sign up or sign in, then the game in a terminal that speaks to
// the host over one WebSocket. Keys go as "k" messages, the terminal's size
// as "r" messages; the game's screen comes back as binary messages and the
// host's notices as text.
"use strict";

(() => {
  const $ = (id) => document.getElementById(id);
  // The 16 text colours as the game's screen knows them.
  const theme = {
    background: "#000000", foreground: "#aaaaaa", cursor: "#aaaaaa",
    black: "#000000", red: "#aa0000", green: "#00aa00", yellow: "#aa5500",
    blue: "#0000aa", magenta: "#aa00aa", cyan: "#00aaaa", white: "#aaaaaa",
    brightBlack: "#555555", brightRed: "#ff5555", brightGreen: "#55ff55", brightYellow: "#ffff55",
    brightBlue: "#5555ff", brightMagenta: "#ff55ff", brightCyan: "#55ffff", brightWhite: "#ffffff",
  };
  const kColumns = 80;
  const kRows = 25;
  const kLargestFont = 20;
  const kSmallestFont = 8;

  let terminal = null;
  let fit = null;
  let socket = null;

  function say(text) { $("message").textContent = text; }

  async function post(path, body) {
    const response = await fetch(path, {
      method: "POST",
      headers: { "Content-Type": "application/x-www-form-urlencoded" },
      body: body ? new URLSearchParams(body).toString() : "",
      credentials: "same-origin",
    });
    return { ok: response.ok, text: (await response.text()).trim() };
  }

  async function enter(path) {
    const name = $("name").value;
    const password = $("password").value;
    say("");
    const answer = await post(path, { name, password });
    if (!answer.ok) { say(answer.text); return; }
    $("password").value = "";
    play();
  }

  // The largest font (up to a limit) at which 80 by 25 cells fit the
  // window; a smaller window gets the game's own notice.
  function sizeTerminal() {
    for (let size = kLargestFont; size >= kSmallestFont; --size) {
      terminal.options.fontSize = size;
      const wanted = fit.proposeDimensions();
      if (wanted && wanted.cols >= kColumns && wanted.rows >= kRows) break;
    }
    fit.fit();
  }

  function sendSize() {
    if (socket && socket.readyState === WebSocket.OPEN) socket.send(`r${terminal.cols} ${terminal.rows}`);
  }

  function showNotice(text) {
    $("notice-text").textContent = text;
    $("notice").hidden = false;
  }

  function play() {
    $("door").hidden = true;
    $("game").hidden = false;
    $("notice").hidden = true;
    if (!terminal) {
      terminal = new Terminal({ theme, fontFamily: "monospace", scrollback: 0, cursorBlink: false,
        allowProposedApi: false, customGlyphs: true });
      fit = new FitAddon.FitAddon();
      terminal.loadAddon(fit);
      terminal.open($("terminal"));
      terminal.onData((keys) => {
        if (socket && socket.readyState === WebSocket.OPEN) socket.send("k" + keys);
      });
      terminal.onResize(sendSize);
      window.addEventListener("resize", sizeTerminal);
    }
    terminal.reset();
    sizeTerminal();
    const scheme = location.protocol === "https:" ? "wss:" : "ws:";
    socket = new WebSocket(`${scheme}//${location.host}/play`);
    socket.binaryType = "arraybuffer";
    let noticed = false;
    socket.onopen = () => { sendSize(); terminal.focus(); };
    socket.onmessage = (event) => {
      if (typeof event.data === "string") {
        const colon = event.data.indexOf(":");
        const kind = event.data.slice(0, colon);
        const text = event.data.slice(colon + 1);
        if (kind === "waiting") { terminal.write(`\r\n${text}\r\n`); return; }
        noticed = true;
        showNotice(text);
        return;
      }
      terminal.write(new Uint8Array(event.data));
    };
    socket.onclose = () => {
      socket = null;
      if (!noticed) showNotice("The connection to the host was lost.");
    };
  }

  async function signOut() {
    if (socket) socket.close();
    await post("/api/signout");
    $("game").hidden = true;
    $("door").hidden = false;
    say("Signed out.");
  }

  $("account").addEventListener("submit", (event) => { event.preventDefault(); enter("/api/signin"); });
  $("sign-up").addEventListener("click", () => {
    if ($("account").reportValidity()) enter("/api/signup");
  });
  $("play-again").addEventListener("click", play);
  $("sign-out").addEventListener("click", signOut);

  fetch("/api/session", { credentials: "same-origin" }).then((response) => { if (response.ok) play(); });
})();
