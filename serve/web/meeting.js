// What the pages where players meet share: asking the host for JSON, and
// building table rows from text (never from HTML, so that no name or text
// of a game can become markup).
"use strict";

globalThis.meeting = {
  $: (id) => document.getElementById(id),

  // The host's JSON, or throws with the host's sentence.
  async getJson(path) {
    const response = await fetch(path, { credentials: "same-origin" });
    if (!response.ok) throw new Error((await response.text()).trim() || `${response.status}`);
    return response.json();
  },

  // A cell with text, or with a link when `href` is given.
  cell(text, { href, number = false } = {}) {
    const td = document.createElement("td");
    if (number) td.className = "number";
    if (href) {
      const a = document.createElement("a");
      a.href = href;
      a.textContent = text;
      td.append(a);
    } else {
      td.textContent = text;
    }
    return td;
  },

  // The path segment of a name, and the name a path holds after `prefix`.
  segment: (name) => encodeURIComponent(name),
  nameAfter(prefix) {
    const rest = location.pathname.slice(prefix.length);
    return decodeURIComponent(rest.split("/")[0]);
  },

  say(text) { document.getElementById("message").textContent = text; },
};
