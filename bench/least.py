"""The least bytes that turn one screen into the next, and those bytes.

A shortest path, row by row and column by column, over the sequences a
terminal offers: at each cell the path writes it (in the least SGR change
from the rendition in force), repeats it over a run of the same cell (REP),
erases blanks (ECH, or the rest of the row with EL) where erasing gives the
background wanted, or, where the cell already shows right, moves on to the
next cell that does not; into each row it arrives by the shortest move (CUP
with its defaults left out, CHA, VPA, CUF, CUB, CUD, CR, BS, LF where the
terminal's output does not turn it into CR LF, and writing on behind the
last column where autowrap is set). Cells are visited in reading order.

Every least comes with its bytes, and `check` replays them through the
emulator (vt.py): a least is only taken when its bytes make the screen.
"""

import vt

CSI = "\x1b["


class Profile:
    """What a terminal offers the path: from its terminfo entry (infocmp)
    and the modes of the pseudo-terminal."""

    def __init__(self, name, caps, line_feed_returns, repeat_any=False):
        self.name = name
        self.rep = "rep" in caps
        # A REP names its character as one byte in terminfo: ASCII only,
        # unless asked for what xterm itself repeats.
        self.repeat_any = repeat_any
        erase_gives_background = "bce" in caps
        self.ech = "ech" in caps and erase_gives_background
        self.el = "el" in caps and erase_gives_background
        self.hpa = "hpa" in caps
        self.vpa = "vpa" in caps
        self.line_feed = caps.get("cud1") == "\\n" and not line_feed_returns
        self.backspace = caps.get("cub1") == "^H"
        self.reverse_index = caps.get("cuu1") == "\\EM"
        self.autowrap = "am" in caps and "xenl" in caps


def read_caps(term):
    """The capabilities of a terminfo entry: names, and the values of strings."""
    import subprocess

    out = subprocess.run(["infocmp", "-1", "-x", term], capture_output=True, text=True, check=True).stdout
    caps = {}
    for line in out.splitlines()[1:]:
        entry = line.strip().rstrip(",")
        if not entry or entry.startswith("#"):
            continue
        name, _, value = entry.partition("=")
        name = name.split("#")[0]
        caps[name] = value
    return caps


def _number(n):
    """A parameter, left out where it is the default of 1."""
    return "" if n == 1 else str(n)


def cup(row, col):
    return CSI + (str(row + 1) if row else "") + (";" + str(col + 1) if col else "") + "H"


def horizontal(profile, row, c0, c1):
    """Along the row from column c0 (None: not known) to c1: the shortest."""
    if c0 == c1:
        return ""
    options = [cup(row, c1)]
    if c1 == 0:
        options.append("\r")
    if profile.hpa:
        options.append(CSI + _number(c1 + 1) + "G")
    if c1 > 0:
        options.append("\r" + CSI + _number(c1) + "C")
    if c0 is not None and c1 > c0:
        options.append(CSI + _number(c1 - c0) + "C")
    if c0 is not None and c1 < c0:
        options.append(CSI + _number(c0 - c1) + "D")
        if profile.backspace:
            options.append("\b" * (c0 - c1))
    return min(options, key=len)


def move(profile, frm, to):
    """From frm (row, column; column None: behind the last column, or not
    known) to the cell `to`: the shortest."""
    (r0, c0), (r1, c1) = frm, to
    if r0 == r1:
        return horizontal(profile, r1, c0, c1)
    options = [cup(r1, c1)]
    vertical = []
    if profile.vpa:
        vertical.append(CSI + _number(r1 + 1) + "d")
    if r1 > r0:
        vertical.append(CSI + _number(r1 - r0) + "B")
        if profile.line_feed:
            vertical.append("\n" * (r1 - r0))
    else:
        vertical.append(CSI + _number(r0 - r1) + "A")
        if profile.reverse_index:
            vertical.append("\x1bM" * (r0 - r1))
    options.append(min(vertical, key=len) + horizontal(profile, r1, c0, c1))
    return min(options, key=len)


def _sgr_code(value, base_normal, base_bright, default_code):
    if value is None:
        return str(default_code)
    if value < 8:
        return str(base_normal + value)
    if value < 16:
        return str(base_bright + value - 8)
    return f"{base_normal + 8};5;{value}"


def sgr(current, wanted, blank):
    """The shortest SGR that turns the rendition in force into what a cell
    needs (a blank needs only its background), and the rendition after it."""
    fg0, bg0, attrs0 = current
    fg1, bg1, attrs1 = wanted
    codes = []
    if attrs1 != attrs0 and not (blank and not ({4, 7} & (attrs0 ^ attrs1))):
        if attrs0 - attrs1:
            if attrs0 - attrs1 == {1} and not (attrs1 - attrs0):
                codes.append("22")  # normal intensity keeps the colours
                attrs0 = attrs1
            else:
                codes.append("0")  # reset, then everything the cell needs
                fg0 = bg0 = None
                attrs0 = frozenset()
        codes += [str(a) for a in sorted(attrs1 - attrs0)]
        attrs0 = attrs1
    if not blank and fg1 != fg0:
        codes.append(_sgr_code(fg1, 30, 90, 39))
        fg0 = fg1
    if bg1 != bg0:
        codes.append(_sgr_code(bg1, 40, 100, 49))
        bg0 = bg1
    if not codes:
        return "", current
    return CSI + ";".join(codes) + "m", (fg0, bg0, frozenset(attrs0))


def _key(cell):
    return vt.cell_key(cell)


def _row_plan(profile, row, cols, before, after, arrivals):
    """The cheapest ways through one row, from each way into it.

    `arrivals` maps a start (column, rendition, print_only) to (cost, bytes
    so far); print_only: behind the last column of the row above, from where
    the next character wraps in. Returns the ways out, (column or None for
    behind the last one, rendition) -> (cost, bytes)."""
    want = [_key(c) for c in after]
    changed = [_key(before[c]) != want[c] for c in range(cols)]
    states = {}  # (column, rendition, erased background or False, print_only) -> (cost, bytes)
    for (col, style, print_only), value in arrivals.items():
        _better(states, (col, style, False, print_only), *value)
    ends = {}

    def shows_right(c, erased):
        if erased is not False:
            return want[c] == (" ", erased)
        return not changed[c]

    def next_wrong(c, erased):
        while c < cols and shows_right(c, erased):
            c += 1
        return c

    for col in range(cols + 1):
        here = sorted(((k, v) for k, v in states.items() if k[0] == col), key=lambda kv: kv[1][0])
        for (c, style, erased, print_only), (cost, data) in here:
            wrong = next_wrong(c, erased)
            if not print_only:
                if wrong >= cols:
                    _better(ends, (None if c >= cols else c, style), cost, data)
                    continue
                if wrong > c:
                    step = horizontal(profile, row, c, wrong)
                    _better(states, (wrong, style, erased, False), cost + len(step), data + step)
            if c >= cols:
                continue
            ch, cell_style = after[c]
            blank = ch == " "
            change, applied = sgr(style, cell_style, blank)
            written = change + ch
            size = len(written.encode())
            _better(states, (c + 1, applied, erased, False), cost + size, data + written)
            # A run of the same cell, repeated.
            if profile.rep and (profile.repeat_any or ord(ch) < 0x80):
                run = c + 1
                while run < cols and want[run] == want[c] and (blank or after[run][1] == cell_style):
                    run += 1
                for stop in range(c + 2, run + 1):
                    rep = CSI + _number(stop - c - 1) + "b"
                    _better(states, (stop, applied, erased, False), cost + size + len(rep), data + written + rep)
            if print_only or not blank or c != wrong:
                continue
            # Blanks erased: the rest of the row (EL), or a run of them (ECH);
            # the cursor stays where the erase starts.
            bg = style[1]
            if want[c] != (" ", bg):
                continue
            if profile.el and erased is False:
                _better(states, (c, style, bg, False), cost + 3, data + CSI + "K")
            if profile.ech:
                run, last = c, None
                while run < cols and want[run] == (" ", bg):
                    if not shows_right(run, erased):
                        last = run
                    run += 1
                if last is not None and last > c:
                    ech = CSI + _number(last - c + 1) + "X"
                    after_ech = next_wrong(last + 1, erased)
                    if after_ech >= cols:
                        _better(ends, (c, style), cost + len(ech), data + ech)
                    else:
                        step = horizontal(profile, row, c, after_ech)
                        _better(states, (after_ech, style, erased, False), cost + len(ech) + len(step),
                                data + ech + step)
    return ends


def _better(table, key, cost, data):
    if key not in table or cost < table[key][0]:
        table[key] = (cost, data)


def _prune(positions):
    """Drops the ways between rows that the cheapest one beats whatever
    follows: from it an address and an SGR reach any of them."""
    best_key, (best_cost, _) = min(positions.items(), key=lambda kv: kv[1][0])
    kept = {}
    for key, value in positions.items():
        (r, c), style = key
        bound = best_cost + len(cup(r, c if c is not None else 79)) + len(sgr(best_key[1], style, False)[0]) + 1
        if key == best_key or value[0] < bound:
            kept[key] = value
    return kept


def least(profile, before, after, cursor, style, wrap_pending=False):
    """The least bytes that turn screen `before` into `after`, from the cursor
    and rendition in force: (count, bytes)."""
    rows, cols = len(after), len(after[0])
    # Where the path can stand between rows: (row, column or None for behind
    # the last column or not known) and the rendition.
    row, col = cursor
    positions = {((row, None if wrap_pending else col), style): (0, "")}
    for r in range(rows):
        if all(_key(before[r][c]) == _key(after[r][c]) for c in range(cols)):
            continue
        first = next(c for c in range(cols) if _key(before[r][c]) != _key(after[r][c]))
        arrivals = {}
        for ((r0, c0), st), (cost, data) in positions.items():
            if c0 is None and r0 == r - 1 and profile.autowrap:
                _better(arrivals, (0, st, True), cost, data)
            for at in range(first + 1):
                step = move(profile, (r0, c0), (r, at))
                _better(arrivals, (at, st, False), cost + len(step.encode()), data + step)
        ends = _row_plan(profile, r, cols, before[r], after[r], arrivals)
        positions = _prune({((r, c), st): v for (c, st), v in ends.items()})
    return min(positions.values(), key=lambda v: v[0])


def check(terminal, data, after):
    """Replays bytes on a copy of the emulator; the first cell unlike
    `after` ((row, column) from 1 with what it shows), or None."""
    replay = terminal.copy()
    replay.feed(data.encode() if isinstance(data, str) else data)
    for r in range(len(after)):
        for c in range(len(after[0])):
            if vt.cell_key(replay.grid[r][c]) != vt.cell_key(after[r][c]):
                return (r + 1, c + 1, replay.grid[r][c], after[r][c])
    return None
