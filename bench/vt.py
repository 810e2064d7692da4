"""A small terminal emulator, and what a cell shows.

The emulator follows enough of xterm to read what curses writes for
TERM=xterm-256color and the other terminals the benchmark measures on: cursor
moves, erases, repeats, colours, scroll region and the alternate screen. A
sequence it does not know stops the benchmark, so a figure is never taken from
a screen it misread.

`cell_key` is what a cell shows: a blank's foreground colour does not show, so
blanks differ only in background (unless reversed or underlined). The least a
change of screen costs is worked out in least.py.
"""

ESC = 0x1B


class Style:
    """The graphic rendition in force: foreground, background (None: the
    terminal's default; 0-15 the standard colours, 16 on the 256-colour
    palette) and the other attributes as SGR numbers."""

    __slots__ = ("fg", "bg", "attrs")

    def __init__(self, fg=None, bg=None, attrs=frozenset()):
        self.fg, self.bg, self.attrs = fg, bg, attrs

    def key(self):
        return (self.fg, self.bg, self.attrs)


DEFAULT = (None, None, frozenset())


def cell_key(cell):
    """What a cell shows: a blank shows only its background."""
    ch, (fg, bg, attrs) = cell
    if ch == " " and not ({7, 4} & attrs):  # reverse video and underline show on blanks
        return (" ", bg)
    return (ch, fg, bg, attrs)


class UnknownSequence(Exception):
    pass


class Terminal:
    def __init__(self, rows=25, cols=80):
        self.rows, self.cols = rows, cols
        self.main = self._blank_grid(DEFAULT)
        self.alternate = None
        self.grid = self.main
        self.row = self.col = 0
        self.style = DEFAULT
        self.top, self.bottom = 0, rows - 1
        self.wrap_pending = False
        self.autowrap = True
        self.cursor_visible = True
        self.saved = (0, 0, DEFAULT)
        self.last_char = " "
        self._pending = b""

    # --- the grid ---

    def _blank_grid(self, style):
        return [[(" ", style) for _ in range(self.cols)] for _ in range(self.rows)]

    def _erase_style(self):
        # Background colour erase (xterm's bce): erased cells take the background.
        return (None, self.style[1], frozenset())

    def snapshot(self):
        return [row[:] for row in self.grid]

    def copy(self):
        """Another terminal in the same state, for a replay."""
        other = Terminal.__new__(Terminal)
        other.__dict__.update(self.__dict__)
        other.main = [row[:] for row in self.main]
        other.alternate = [row[:] for row in self.alternate] if self.alternate is not None else None
        other.grid = other.alternate if self.grid is self.alternate else other.main
        return other

    def row_text(self, row):
        return "".join(ch for ch, _ in self.grid[row])

    # --- input ---

    def feed(self, data):
        data = self._pending + data
        self._pending = b""
        i, n = 0, len(data)
        while i < n:
            b = data[i]
            if b == ESC:
                end = self._escape(data, i)
                if end is None:
                    self._pending = data[i:]
                    return
                i = end
            elif b < 0x20 or b == 0x7F:
                self._control(b)
                i += 1
            else:
                length = 1 if b < 0x80 else 2 if b < 0xE0 else 3 if b < 0xF0 else 4
                if i + length > n:
                    self._pending = data[i:]
                    return
                self._put(data[i:i + length].decode("utf-8"))
                i += length

    def _control(self, b):
        if b == 0x0D:
            self.col, self.wrap_pending = 0, False
        elif b == 0x0A or b == 0x0B or b == 0x0C:
            self._index()
        elif b == 0x08:
            self.col, self.wrap_pending = max(0, self.col - 1), False
        elif b == 0x09:
            self.col = min(self.cols - 1, (self.col // 8 + 1) * 8)
        elif b in (0x07, 0x0E, 0x0F, 0x00, 0x7F):
            pass  # bell, shift out/in, padding
        else:
            raise UnknownSequence(f"control byte {b:#04x}")

    def _put(self, ch):
        if self.wrap_pending and self.autowrap:
            self.col = 0
            self._index()
        self.wrap_pending = False
        self.grid[self.row][self.col] = (ch, self.style)
        self.last_char = ch
        if self.col == self.cols - 1:
            self.wrap_pending = True
        else:
            self.col += 1

    def _index(self):
        self.wrap_pending = False
        if self.row == self.bottom:
            self._scroll_up(1)
        elif self.row < self.rows - 1:
            self.row += 1

    def _scroll_up(self, count):
        for _ in range(count):
            del self.grid[self.top]
            self.grid.insert(self.bottom, [(" ", self._erase_style())] * self.cols)

    def _scroll_down(self, count):
        for _ in range(count):
            del self.grid[self.bottom]
            self.grid.insert(self.top, [(" ", self._erase_style())] * self.cols)

    # --- escape sequences ---

    def _escape(self, data, i):
        """Handles the sequence at i; returns the index behind it, or None if incomplete."""
        if i + 1 >= len(data):
            return None
        kind = data[i + 1]
        if kind == ord("["):
            j = i + 2
            while j < len(data) and not (0x40 <= data[j] <= 0x7E):
                j += 1
            if j >= len(data):
                return None
            self._csi(data[i + 2:j].decode("ascii"), chr(data[j]))
            return j + 1
        if kind in b"()*+":
            if i + 2 >= len(data):
                return None
            return i + 3  # character set designation: the game writes UTF-8
        if kind == ord("7"):
            self.saved = (self.row, self.col, self.style)
        elif kind == ord("8"):
            self.row, self.col, self.style = self.saved
        elif kind == ord("M"):
            if self.row == self.top:
                self._scroll_down(1)
            elif self.row > 0:
                self.row -= 1
        elif kind == ord("D"):
            self._index()
        elif kind == ord("E"):
            self.col = 0
            self._index()
        elif kind in b"=>":
            pass  # keypad modes
        else:
            raise UnknownSequence(f"ESC {chr(kind)!r}")
        return i + 2

    def _csi(self, params, final):
        private = params.startswith("?")
        body = params[1:] if private else params
        if any(c not in "0123456789;" for c in body):
            raise UnknownSequence(f"CSI {params!r} {final!r}")
        args = [int(p) if p else None for p in body.split(";")] if body else []

        def arg(k, default=1):
            return args[k] if k < len(args) and args[k] is not None and args[k] != 0 else default

        self.wrap_pending = False if final not in "mhltrb" else self.wrap_pending
        if private:
            if final in "hl":
                for mode in args:
                    self._private_mode(mode, final == "h")
                return
            if final == "c":
                return  # the linux console's cursor shape
            raise UnknownSequence(f"CSI ?{body} {final}")
        if final in "Hf":
            self.row = min(self.rows, arg(0)) - 1
            self.col = min(self.cols, arg(1)) - 1
        elif final == "A":
            self.row = max(self.top if self.row >= self.top else 0, self.row - arg(0))
        elif final == "B":
            self.row = min(self.bottom if self.row <= self.bottom else self.rows - 1, self.row + arg(0))
        elif final == "C":
            self.col = min(self.cols - 1, self.col + arg(0))
        elif final == "D":
            self.col = max(0, self.col - arg(0))
        elif final == "E":
            self.row, self.col = min(self.rows - 1, self.row + arg(0)), 0
        elif final == "F":
            self.row, self.col = max(0, self.row - arg(0)), 0
        elif final == "G" or final == "`":
            self.col = min(self.cols, arg(0)) - 1
        elif final == "d":
            self.row = min(self.rows, arg(0)) - 1
        elif final == "J":
            self._erase_display(args[0] if args and args[0] is not None else 0)
        elif final == "K":
            self._erase_line(args[0] if args and args[0] is not None else 0)
        elif final == "X":
            blank = (" ", self._erase_style())
            for c in range(self.col, min(self.cols, self.col + arg(0))):
                self.grid[self.row][c] = blank
        elif final == "b":
            for _ in range(arg(0)):
                self._put(self.last_char)
        elif final == "@":
            line = self.grid[self.row]
            count = min(arg(0), self.cols - self.col)
            line[self.col:self.col] = [(" ", self._erase_style())] * count
            del line[self.cols:]
        elif final == "P":
            line = self.grid[self.row]
            count = min(arg(0), self.cols - self.col)
            del line[self.col:self.col + count]
            line.extend([(" ", self._erase_style())] * count)
        elif final in "LM":
            if self.top <= self.row <= self.bottom:
                saved_top, self.top = self.top, self.row
                (self._scroll_down if final == "L" else self._scroll_up)(arg(0))
                self.top = saved_top
                self.col = 0
        elif final == "S":
            self._scroll_up(arg(0))
        elif final == "T":
            self._scroll_down(arg(0))
        elif final == "m":
            self._sgr(args or [0])
        elif final == "r":
            self.top = arg(0) - 1
            self.bottom = min(self.rows, arg(1, self.rows)) - 1
            self.row = self.col = 0
        elif final in "hl":
            if args and args != [4] or final == "h":
                raise UnknownSequence(f"CSI {params} {final}")  # only insert mode off
        elif final == "t":
            pass  # window title stack
        else:
            raise UnknownSequence(f"CSI {params!r} {final!r}")

    def _private_mode(self, mode, on):
        if mode == 1049:
            if on and self.alternate is None:
                self.saved = (self.row, self.col, self.style)
                self.alternate = self._blank_grid(self._erase_style())
                self.grid = self.alternate
            elif not on and self.alternate is not None:
                self.alternate = None
                self.grid = self.main
                self.row, self.col, self.style = self.saved
        elif mode == 25:
            self.cursor_visible = on
        elif mode == 7:
            self.autowrap = on
        elif mode in (1, 12, 1034, 2004):
            pass  # cursor keys, blinking, meta key, bracketed paste
        else:
            raise UnknownSequence(f"private mode {mode}")

    def _erase_display(self, how):
        blank = (" ", self._erase_style())
        if how == 0:
            self._erase_line(0)
            rows = range(self.row + 1, self.rows)
        elif how == 1:
            self._erase_line(1)
            rows = range(0, self.row)
        else:
            rows = range(self.rows)
        for r in rows:
            self.grid[r] = [blank] * self.cols

    def _erase_line(self, how):
        blank = (" ", self._erase_style())
        line = self.grid[self.row]
        span = range(self.col, self.cols) if how == 0 else range(0, self.col + 1) if how == 1 else range(self.cols)
        for c in span:
            line[c] = blank

    def _sgr(self, args):
        fg, bg, attrs = self.style
        attrs = set(attrs)
        k = 0
        while k < len(args):
            p = args[k] or 0
            if p == 0:
                fg, bg, attrs = None, None, set()
            elif 30 <= p <= 37:
                fg = p - 30
            elif 90 <= p <= 97:
                fg = p - 90 + 8
            elif 40 <= p <= 47:
                bg = p - 40
            elif 100 <= p <= 107:
                bg = p - 100 + 8
            elif p == 39:
                fg = None
            elif p == 49:
                bg = None
            elif p in (38, 48) and k + 2 < len(args) and args[k + 1] == 5:
                if p == 38:
                    fg = args[k + 2]
                else:
                    bg = args[k + 2]
                k += 2
            elif p in (1, 2, 3, 4, 5, 7, 8):
                attrs.add(p)
            elif p == 22:
                attrs -= {1, 2}
            elif p in (10, 11):
                pass  # the linux console's fonts
            elif p in (23, 24, 25, 27, 28):
                attrs.discard(p - 20)
            else:
                raise UnknownSequence(f"SGR {p}")
            k += 1
        self.style = (fg, bg, frozenset(attrs))
