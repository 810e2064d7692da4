// The page: sign up or sign in, then the game in a terminal that speaks to
// the host over one WebSocket. Keys go as "k" messages, the terminal's size
// as "r" messages; the game's screen comes back as binary messages and the
// host's notices as text, among them how many watch ("watchers:N"). A bar
// beside the game shows that count and the player's refusal of watchers.
"use strict";

(() => {
  const $ = (id) => document.getElementById(id);
  const theme = globalThis.vornalTheme;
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
    play(answer.text);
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

  function showWatchers(count) {
    $("watchers").textContent = count === 0 ? "No one watches." : count === 1 ? "1 watches." : `${count} watch.`;
  }

  // The bar: the player's own recordings, and whether they refuse watchers.
  async function showBar(name) {
    $("my-recordings").href = `/recordings/${encodeURIComponent(name)}`;
    showWatchers(0);
    const response = await fetch("/api/settings", { credentials: "same-origin" });
    if (response.ok) $("refuse-watchers").checked = (await response.json()).refusesWatchers;
  }

  function play(name) {
    if (name) showBar(name);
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
        if (kind === "watchers") { showWatchers(Number(text)); return; }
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
  $("play-again").addEventListener("click", () => play());
  $("refuse-watchers").addEventListener("change", (event) =>
    post("/api/settings", { refuseWatchers: event.target.checked ? "1" : "0" }));
  $("sign-out").addEventListener("click", signOut);

  fetch("/api/session", { credentials: "same-origin" }).then(async (response) => {
    if (response.ok) play((await response.text()).trim());
  });
})();
