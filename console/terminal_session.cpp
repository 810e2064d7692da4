// The terminal session; terminal_session.h tells its design.
#include "terminal_session.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <langinfo.h>
#include <term.h>
#include <string>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include "curses_library.h"
#include "signals.h"
#include "system_calls.h"
#include "terminfo_format.h"

namespace console {
namespace {

// Shown instead of the game while the terminal is too small for it.
constexpr std::array<std::string_view, 2> kTooSmallNotice = {"WINDOW TOO SMALL", "80 X 23 NEEDED"};

// Where the size cannot be told at all.
constexpr int kFallbackRows = 24;
constexpr int kFallbackColumns = 80;

// The double-line frame in a terminal that cannot show Unicode: curses'
// line-drawing characters, by the letters of ACS_HLINE, ACS_VLINE, ...
struct LineDrawing {
  char32_t frame;
  char letter;
};
constexpr std::array<LineDrawing, 11> kLineDrawings = {{
    {U'\u2550', 'q'},  // ACS_HLINE
    {U'\u2551', 'x'},  // ACS_VLINE
    {U'\u2554', 'l'},  // ACS_ULCORNER
    {U'\u2557', 'k'},  // ACS_URCORNER
    {U'\u255A', 'm'},  // ACS_LLCORNER
    {U'\u255D', 'j'},  // ACS_LRCORNER
    {U'\u2560', 't'},  // ACS_LTEE
    {U'\u2563', 'u'},  // ACS_RTEE
    {U'\u2566', 'w'},  // ACS_TTEE
    {U'\u2569', 'v'},  // ACS_BTEE
    {U'\u256C', 'n'},  // ACS_PLUS
}};

chtype asciiFallback(const CursesLibrary& curses, char32_t ch) {
  for (const LineDrawing& drawing : kLineDrawings) {
    if (drawing.frame == ch) return curses.lineDrawing(drawing.letter);
  }
  return ch < 0x7F ? static_cast<chtype>(ch) : '?';
}

bool isString(const char* value) { return value != nullptr && value != reinterpret_cast<const char*>(-1); }

// A terminfo string, or empty when the terminal has none.
std::string capability(const char* name) {
  const char* value = tigetstr(name);
  return isString(value) ? std::string(value) : std::string();
}

std::string plainCapability(const char* name) { return withoutPadding(capability(name)); }

// Colours as curses counts them: a number of colours and of pairs, and a
// way to set the foreground and the background. 0 for none.
int colorsOfEntry() {
  const int colors = tigetnum("colors");
  const bool settable = (isString(tigetstr("setaf")) && isString(tigetstr("setab"))) ||
                        (isString(tigetstr("setf")) && isString(tigetstr("setb"))) || isString(tigetstr("scp"));
  return colors > 0 && tigetnum("pairs") >= 0 && settable ? colors : 0;
}

// What the game needs of the terminal's terminfo entry.
TerminalStrings readTerminalStrings(int colors) {
  TerminalStrings strings;
  strings.cursorAddress = capability("cup");
  if (colors > 0) {
    strings.foreground = capability("setaf");
    strings.background = capability("setab");
    strings.colors = colors;
  }
  strings.bold = capability("bold");
  strings.normal = capability("sgr0");
  strings.underlineOff = capability("rmul");
  strings.clear = capability("clear");
  strings.home = capability("home");
  strings.columnAddress = capability("hpa");
  strings.rowAddress = capability("vpa");
  strings.forward = capability("cuf");
  strings.forward1 = capability("cuf1");
  strings.back = capability("cub");
  strings.back1 = capability("cub1");
  strings.up = capability("cuu");
  strings.up1 = capability("cuu1");
  strings.down = capability("cud");
  strings.down1 = capability("cud1");
  strings.carriageReturn = capability("cr");
  strings.eraseCharacters = capability("ech");
  strings.eraseLine = capability("el");
  strings.repeat = capability("rep");
  strings.pasteOn = capability("BE");
  strings.pasteOff = capability("BD");
  strings.autoMargins = tigetflag("am") > 0;
  strings.newlineGlitch = tigetflag("xenl") > 0;
  strings.backColorErase = tigetflag("bce") > 0;
  // The game's modes are set by now: whether a line feed also returns.
  termios modes{};
  strings.lineFeedReturns = ::tcgetattr(STDOUT_FILENO, &modes) != 0 ||
                            ((modes.c_oflag & OPOST) != 0 && (modes.c_oflag & ONLCR) != 0);
  return strings;
}

// The game's modes made from the terminal's own, as curses' initscr,
// cbreak, noecho, nonl and intrflush(FALSE) make them, and as curses keeps
// them once it holds the terminal.
termios gameModes(termios modes) {
  // cbreak: keys arrive one at a time, without waiting for Enter; noecho:
  // they are not shown.
  modes.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHONL);
  // Ctrl-C and Ctrl-Z still raise their signals, which the game catches
  // (signals.h); an interrupt does not throw away keys typed ahead.
  modes.c_lflag |= ISIG | NOFLSH;
  // nonl: Enter arrives as 13 (carriage return), not translated to 10...
  modes.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR);
  // ...and a line feed sent is no carriage return.
  modes.c_oflag &= ~static_cast<tcflag_t>(ONLCR);
  // A read returns as soon as one byte is there.
  modes.c_cc[VMIN] = 1;
  modes.c_cc[VTIME] = 0;
  return modes;
}

// Once what was sent before has gone out, as curses changes modes.
void setModes(const termios& modes) {
  while (::tcsetattr(STDOUT_FILENO, TCSADRAIN, &modes) != 0 && errno == EINTR) {
  }
}

std::optional<termios> modesNow() {
  termios modes{};
  if (::tcgetattr(STDOUT_FILENO, &modes) != 0) return std::nullopt;
  return modes;
}

// A number from the environment, as curses reads LINES and COLUMNS; 0 when unset or no number.
int environmentNumber(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0') return 0;
  char* end = nullptr;
  const long number = std::strtol(value, &end, 10);
  return *end == '\0' && number > 0 && number < 10000 ? static_cast<int>(number) : 0;
}

// The terminal's output. A failed write means the terminal is gone; the
// key read will tell.
void send(std::string_view bytes) { writeAll(STDOUT_FILENO, bytes); }

}  // namespace

TerminalSession::TerminalSession(const TerminalSettings& settings, CheckedTerminal terminal)
    : settings_(settings), terminal_(std::move(terminal)), input_(STDIN_FILENO, settings.escDelay) {}

TerminalSession::~TerminalSession() { finish(LastScreen::Stays); }

void TerminalSession::writePlain(std::string_view utf8, bool lineEnd) {
  std::fwrite(utf8.data(), 1, utf8.size(), stdout);
  if (lineEnd) std::fputc('\n', stdout);
  std::fflush(stdout);
}

// --- taking the terminal and giving it back ---

void TerminalSession::takeScreen() {
  if (held_) return;
  if (std::holds_alternative<NotStarted>(mode_)) {
    start();
  } else {
    // Back after another program had the terminal (the launcher runs the
    // game's programs in turn): curses' window may still hold an old
    // notice, so the take shows it blank.
    if (const CursesLibrary* curses = this->curses()) {
      curses->werase(curses->screen());
      curses->clearok(curses->screen(), TRUE);
    }
    takeTerminal();
  }
  held_ = true;
  gameShown_ = true;
  forgetShown();
}

TerminalSession::Framing TerminalSession::readFraming() {
  return {plainCapability("smcup"), plainCapability("csr"),   plainCapability("sgr0"),  plainCapability("rmir"),
          plainCapability("smam"),  plainCapability("civis"), plainCapability("cnorm"), plainCapability("cup"),
          plainCapability("el"),    plainCapability("rmcup"), plainCapability("rmkx"),  plainCapability("clear")};
}

void TerminalSession::start() {
  if (const std::optional<std::string>& refusal = terminal_.refusal()) throw TerminalRefused(*refusal);
  terminal_.makeCurrent();
  // The character set of the player's locale, unless the program chose one:
  // only that, since the game's numbers, dates and messages are its own and
  // the same everywhere, and loading the locale's other parts was a tenth of
  // a start. Taken here, so that a launcher that shows another program
  // first does not wait for it.
  if (std::strcmp(std::setlocale(LC_CTYPE, nullptr), "C") == 0) std::setlocale(LC_CTYPE, "");
  const bool utf8 = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
  shellModes_ = modesNow();
  if (shellModes_) setModes(gameModes(*shellModes_));
  terminalColors_ = settings_.showColors ? colorsOfEntry() : 0;
  const TerminalStrings strings = readTerminalStrings(terminalColors_);
  paste_ = bracketedPaste(strings);
  framing_ = readFraming();
  Painting painting{std::make_unique<Painter>(strings, settings_.showColors), ShownTerminal(settings_.showColors)};
  const bool painterDraws = utf8 && painting.painter->works();
  paintBytes_.reserve(16384);  // a full frame
  const TerminalSize told = takeSize();
  if (painterDraws && !tooSmall()) {
    // The game's modes are set and the size was just asked: only the bytes are left.
    if (told.rowCount > 0 && told.columnCount > 0) {
      rows_ = told.rowCount;
      columns_ = told.columnCount;
    }
    mode_ = PainterMode{std::move(painting)};
    sendOwnScreen();
    return;
  }
  // A terminal the painter cannot paint, or a window too small already:
  // curses from the start, for every cell or for the notice.
  try {
    const CursesLibrary& curses = startCurses();
    if (painterDraws) {
      mode_ = PainterInCursesMode{&curses, std::move(painting)};
    } else {
      mode_ = CursesMode{&curses, ShownScreen(settings_.showColors), utf8};
    }
  } catch (...) {
    restoreShellModes();  // the session never held the terminal: nothing else to give back
    throw;
  }
  send(paste_.on);  // the painter's start sends it with the rest
}

// Every later take: after a loan and after a suspend.
void TerminalSession::takeTerminal() {
  if (const CursesLibrary* curses = this->curses()) {
    curses->wrefresh(curses->screen());  // the game's modes and the alternate screen again
    savedCursor_ = curses->curs_set(0);
    send(paste_.on);  // entering the session's own modes sends it with the rest
  } else {
    enterOwnModes();
  }
}

// Bracketed paste off, the cursor shown, the screen and the modes from
// before: at a suspend, a loan and the end.
void TerminalSession::giveTerminalBack() {
  send(paste_.off);
  if (const CursesLibrary* curses = this->curses()) {
    if (savedCursor_ != ERR) curses->curs_set(savedCursor_);
    curses->endwin();
  } else {
    leaveOwnScreen(std::get<PainterMode>(mode_).painting);
  }
  restoreShellModes();
}

void TerminalSession::releaseScreen() {
  gameShown_ = true;  // lent: the borrower draws on the terminal
  giveBackIfHeld();
  actOnSuspendKey();
}

void TerminalSession::finish(LastScreen lastScreen) {
  giveBackIfHeld();
  if (lastScreen == LastScreen::Cleared && gameShown_ && !terminal_.refusal()) {
    // Only lent so far: the strings are read now.
    if (std::holds_alternative<NotStarted>(mode_)) {
      terminal_.makeCurrent();
      framing_ = readFraming();
    }
    // Without an alternate screen the shell would go on below the game's
    // last screen: a clean screen instead, the cursor at its top.
    if (framing_.enterScreen.empty()) send(framing_.clearScreen);
  }
  actOnSuspendKey();
}

void TerminalSession::giveBackIfHeld() {
  if (!held_) return;
  held_ = false;
  giveTerminalBack();
}

// The suspend key pressed while no key was awaited (the launcher between
// two programs) is acted on once the terminal is given back, rather than
// at some later key wait, long after the player pressed it.
void TerminalSession::actOnSuspendKey() {
  if (signals::takeSuspend()) signals::suspendProcess();
}

const CursesLibrary& TerminalSession::loadCurses() {
  try {
    return cursesLibrary();
  } catch (const CursesLibraryMissing& missing) {
    throw TerminalRefused(missing.what());
  }
}

const CursesLibrary& TerminalSession::startCurses() {
  const CursesLibrary& curses = loadCurses();
  // newterm, unlike initscr, reports a terminal it cannot open instead of ending the program.
  if (curses.newterm(nullptr, stdout, stdin) == nullptr) {
    throw TerminalRefused("TERM=" + terminal_.printableName() + ": the terminal cannot be opened");
  }
  curses.cbreak();
  curses.noecho();
  curses.nonl();
  curses.intrflush(curses.screen(), FALSE);
  curses.typeahead(-1);
  savedCursor_ = curses.curs_set(0);
  if (settings_.showColors && curses.has_colors()) {
    curses.start_color();
    terminalColors_ = *curses.colorCount;
    for (short color = 0; color < 16; ++color) {
      const auto foreground = static_cast<short>(terminalColorOf(color, terminalColors_, true).number);
      curses.init_pair(static_cast<short>(color + 1), foreground, COLOR_BLACK);
    }
  }
  curses.leaveok(curses.screen(), TRUE);
  // The size the session follows, which the signal of a change may have
  // moved since curses' own look.
  if (rows_ != *curses.lineCount || columns_ != *curses.columnCount) curses.resizeterm(rows_, columns_);
  return curses;
}

// The scroll region of the whole terminal as it is now.
void TerminalSession::appendScrollRegion(std::string& bytes) const {
  if (!framing_.scrollRegion.empty()) expandTerminfo(framing_.scrollRegion, {0, rows_ - 1}, bytes);
}

void TerminalSession::sendScrollRegion() const {
  std::string bytes;
  appendScrollRegion(bytes);
  send(bytes);
}

// The game's modes, then the alternate screen, a scroll region of the
// whole terminal as it is now, normal attributes, no insert mode, wrapping
// at the margin, and the cursor hidden while the game runs.
void TerminalSession::enterOwnModes() {
  if (shellModes_) setModes(gameModes(*shellModes_));
  askSize();
  sendOwnScreen();
}

// The bytes of the above, and bracketed paste on, in one write.
void TerminalSession::sendOwnScreen() {
  std::string bytes = framing_.enterScreen;
  appendScrollRegion(bytes);
  bytes += framing_.normal;
  bytes += framing_.insertOff;
  bytes += framing_.wrapOn;
  bytes += framing_.cursorHidden;
  bytes += paste_.on;
  send(bytes);
}

// Normal attributes, the cursor shown on the bottom row cleared (where the
// shell goes on if the terminal has no alternate screen), the screen from
// before, the keypad in its normal mode.
void TerminalSession::leaveOwnScreen(Painting& painting) {
  std::string bytes;
  painting.painter->handOver(painting.shown, bytes);
  bytes += framing_.cursorShown;
  expandTerminfo(framing_.cursorAddress, {rows_ - 1, 0}, bytes);
  bytes += framing_.eraseLine;
  bytes += framing_.leaveScreen;
  bytes += framing_.keypadOff;
  send(bytes);
}

void TerminalSession::restoreShellModes() {
  if (shellModes_) setModes(*shellModes_);
}

// --- drawing ---

TerminalSession::Painting* TerminalSession::painting() {
  if (auto* own = std::get_if<PainterMode>(&mode_)) return &own->painting;
  if (auto* inCurses = std::get_if<PainterInCursesMode>(&mode_)) return &inCurses->painting;
  return nullptr;
}

const CursesLibrary* TerminalSession::curses() const {
  if (const auto* drawn = std::get_if<CursesMode>(&mode_)) return drawn->curses;
  if (const auto* inCurses = std::get_if<PainterInCursesMode>(&mode_)) return inCurses->curses;
  return nullptr;
}

// The terminal's content is no longer what the painter or curses last drew.
void TerminalSession::forgetShown() {
  if (Painting* painting = this->painting()) painting->shown.forget();
  if (auto* drawn = std::get_if<CursesMode>(&mode_)) drawn->shown.forget();
}

void TerminalSession::present(const Screen& screen) {
  if (!held_) return;
  if (tooSmall()) {
    if (!noticeShown_) handToCurses();
    showTooSmall();
    return;
  }
  if (noticeShown_) {
    noticeShown_ = false;
    curses()->werase(curses()->screen());
  }
  if (auto* drawn = std::get_if<CursesMode>(&mode_)) {
    paintThroughCurses(*drawn, screen);
  } else {
    Painting& painting = *this->painting();
    paintBytes_.clear();
    painting.painter->update(painting.shown, screen, rows_, columns_, paintBytes_);
    send(paintBytes_);
  }
}

void TerminalSession::repaint(const Screen& screen) {
  if (!held_) return;
  forgetShown();
  if (const CursesLibrary* curses = this->curses()) curses->clearok(*curses->currentScreen, TRUE);
  // The whole terminal as the scroll region again: curses, started at a
  // size since changed, set its own, and a terminal need not reset it when
  // it is resized; a line feed inside a smaller region would scroll it.
  if (painting() != nullptr && !tooSmall()) sendScrollRegion();
  present(screen);
}

// Curses believes the screen shows what it last drew and the colours are
// its normal ones; before it draws (the too-small notice) both are made
// true. Curses is started here if it was not needed before: the screen is
// left as for the shell, and curses takes it as at a start (it enters the
// alternate screen itself, which entered twice would lose the cursor
// saved for the shell).
void TerminalSession::handToCurses() {
  if (auto* own = std::get_if<PainterMode>(&mode_)) {
    // Loaded while the game still holds its own screen, so that a library
    // that cannot be loaded ends the program with the terminal given back once.
    loadCurses();
    leaveOwnScreen(own->painting);
    const CursesLibrary& curses = startCurses();
    mode_ = PainterInCursesMode{&curses, std::move(own->painting)};
    return;
  }
  if (auto* inCurses = std::get_if<PainterInCursesMode>(&mode_)) {
    std::string bytes;
    inCurses->painting.painter->handOver(inCurses->painting.shown, bytes);
    send(bytes);
    inCurses->curses->clearok(*inCurses->curses->currentScreen, TRUE);
  }
}

bool TerminalSession::tooSmall() const { return rows_ < kNeededRows || columns_ < kNeededColumns; }

void TerminalSession::showTooSmall() {
  const CursesLibrary& curses = *this->curses();
  curses.werase(curses.screen());
  for (int line = 0; line < static_cast<int>(kTooSmallNotice.size()) && line < *curses.lineCount; ++line) {
    const std::string_view text = kTooSmallNotice[static_cast<std::size_t>(line)];
    curses.addText(line, 0, text.data(), std::min(static_cast<int>(text.size()), *curses.columnCount));
  }
  curses.wrefresh(curses.screen());
  noticeShown_ = true;
  forgetShown();
}

// The cells through curses: it diffs and draws them itself.
void TerminalSession::paintThroughCurses(CursesMode& mode, const Screen& screen) {
  const CursesLibrary& curses = *mode.curses;
  const int rows = std::min(screen.rows(), *curses.lineCount);
  for (int row = 1; row <= rows; ++row) {
    for (int column = 1; column <= Screen::kColumns; ++column) {
      const Cell& cell = screen.at(row, column);
      if (!mode.shown.takeIfDifferent(row, column, cell)) continue;
      const int color = cell.color & 0x0F;
      attr_t attributes = terminalColors_ > 0 ? COLOR_PAIR(color + 1) : A_NORMAL;
      if (terminalColorOf(color, terminalColors_, settings_.showColors).bold) attributes |= A_BOLD;
      // Only a bottom-right write would scroll; curses handles that cell itself.
      if (mode.utf8 || cell.ch < 0x7F) {
        wchar_t text[2] = {static_cast<wchar_t>(cell.ch < 0x20 ? U'?' : cell.ch), L'\0'};
        cchar_t wide;
        curses.setcchar(&wide, text, attributes, static_cast<short>(terminalColors_ > 0 ? color + 1 : 0), nullptr);
        curses.addWide(row - 1, column - 1, &wide);
      } else {
        curses.addCharacter(row - 1, column - 1, asciiFallback(curses, cell.ch) | attributes);
      }
    }
  }
  mode.shown.settle();
  curses.wrefresh(curses.screen());
}

// --- size, suspend, keys, clock ---

// The size as curses takes it: the terminal's, unless LINES or COLUMNS name
// another, and the entry's where the terminal cannot tell. Returns the
// terminal's own (0 where it did not tell).
TerminalSession::TerminalSize TerminalSession::takeSize() {
  winsize size{};
  const bool told = ::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0;
  rows_ = told ? size.ws_row : 0;
  columns_ = told ? size.ws_col : 0;
  const TerminalSize terminals{rows_, columns_};
  if (const int fromLines = environmentNumber("LINES")) rows_ = fromLines;
  if (const int fromColumns = environmentNumber("COLUMNS")) columns_ = fromColumns;
  if (rows_ <= 0) rows_ = std::max(tigetnum("lines"), 0);
  if (columns_ <= 0) columns_ = std::max(tigetnum("cols"), 0);
  if (rows_ <= 0) rows_ = kFallbackRows;
  if (columns_ <= 0) columns_ = kFallbackColumns;
  return terminals;
}

// The terminal's size now, where it tells one; otherwise the size stays.
bool TerminalSession::askSize() {
  winsize size{};
  if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_row == 0 || size.ws_col == 0) return false;
  rows_ = size.ws_row;
  columns_ = size.ws_col;
  return true;
}

// The signal only says the size changed.
void TerminalSession::followSize() {
  if (!held_) return;
  if (!askSize()) return;
  if (const CursesLibrary* curses = this->curses()) curses->resizeterm(rows_, columns_);
}

// Ctrl-Z: the terminal goes back to the shell, the process stops, and when
// it is continued the whole screen is drawn again (the shell wrote over it,
// and the size may have changed meanwhile).
void TerminalSession::suspend(const Screen& screen) {
  const bool wasHeld = held_;
  if (wasHeld) giveTerminalBack();
  std::fflush(stdout);
  signals::suspendProcess();
  if (!wasHeld) return;
  takeTerminal();
  followSize();
  repaint(screen);
}

int TerminalSession::readKey(const Screen& screen) {
  for (;;) {
    const InputEvent event = input_.next();
    switch (event.kind) {
      case InputEvent::Kind::Key:
        if (noticeShown_) continue;  // typed at a screen the player cannot see
        return event.key;
      case InputEvent::Kind::Resize:
        followSize();
        repaint(screen);
        continue;
      case InputEvent::Kind::Suspend:
        suspend(screen);
        continue;
      case InputEvent::Kind::Stop:
        throw InputClosed("stopped by signal " + std::to_string(event.key));
      case InputEvent::Kind::Closed:
        throw InputClosed("the terminal's input ended");
    }
  }
}

float TerminalSession::secondsSinceMidnight() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  tm local{};
  localtime_r(&now.tv_sec, &local);
  const long hundredths = now.tv_nsec / 10'000'000;
  return static_cast<float>(local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec + static_cast<double>(hundredths) / 100.0);
}

}  // namespace console
