// The hall of fame of the whole host (/scores), best first, and one record
// with the character as it ended and its last screen (/scores/ID).
"use strict";

(() => {
  const { $, cell, getJson, segment, say } = globalThis.meeting;
  const id = location.pathname.split("/")[2];

  async function list() {
    const { records } = await getJson("/api/scores");
    $("scores").hidden = false;
    $("scores").tBodies[0].replaceChildren(...records.map((r) => {
      const row = document.createElement("tr");
      row.dataset.id = r.id;
      row.append(cell(String(r.place), { number: true }), cell(r.player), cell(r.name, { href: `/scores/${r.id}` }),
        cell(r.class), cell(r.level, { number: true }), cell(r.rank), cell(r.experience, { number: true }),
        cell(r.gold, { number: true }), cell(r.date), cell(r.fate));
      return row;
    }));
    if (records.length === 0) say("No character has entered the hall of fame yet.");
  }

  async function one() {
    const r = await getJson(`/api/scores/${id}`);
    $("heading").textContent = `${r.name}, #${r.place} of the hall of fame`;
    const facts = [["Player", r.player], ["Name", r.name], ["Class", r.class], ["Level", r.level], ["Rank", r.rank],
      ["Experience", r.experience], ["Gold", r.gold]];
    if (r.detailed) {
      facts.push(["Weapon", `${r.weapon} (attack ${r.weaponAttack})`], ["Strength", r.strength],
        ["Intelligence", r.intelligence], ["Agility", r.agility], ["Luck", r.luck]);
    }
    facts.push(["Fate", r.fate], ["Date", r.date]);
    $("character").replaceChildren(...facts.flatMap(([term, value]) => {
      const dt = document.createElement("dt");
      dt.textContent = term;
      const dd = document.createElement("dd");
      dd.textContent = value;
      return [dt, dd];
    }));
    $("dump").textContent = r.screen ?? "(The host did not see this character's end.)";
    if (r.recording) {
      const a = document.createElement("a");
      a.href = `/recordings/${segment(r.player)}`;
      a.textContent = `From the recording ${r.recording}, at ${Math.floor(r.atMilliseconds / 1000)} s.`;
      $("recording").replaceChildren(a);
    }
    $("record").hidden = false;
  }

  (id ? one() : list()).catch((error) => say(error.message));
})();
