"""The combat screen as the end-to-end tests read it in tmux: the frame, the
panels, the message box, and the one sure way to know that combat has taken
every key sent so far."""

FRAME_TOP = "    ╔" + "═" * 34 + "╦" + "═" * 34 + "╗"
FRAME_BOTTOM = "    ╚" + "═" * 37 + "╩" + "═" * 31 + "╝"
MENU_LAST = "(Q) QUIT GAME"
STATS_HEADING = "CHARACTER STATS"


def message_box(screen):
    """Rows 16 to 21 of the message box from column 47, trailing blanks removed."""
    return "\n".join(screen.text_at(row, 47, 28).rstrip() for row in range(16, 22))


def in_combat(screen):
    """The whole combat screen is shown, down to the frame's bottom row."""
    text = screen.text()
    return "MENU OPTIONS" in text and "MESSAGE BOX" in text and screen.row(23).rstrip() == FRAME_BOTTOM


def enemy_present(screen):
    return screen.text_at(2, 52, 22).strip() != ""


def waits_at_prompt(screen):
    """A key wait inside a command: "PRESS ANY KEY" or the weapon's question."""
    box = message_box(screen)
    return "PRESS ANY KEY" in box or "(Y/N)" in box


def in_command_loop(screen):
    return in_combat(screen) and not waits_at_prompt(screen)


def clear_message_box(term):
    """In the command loop: V shows the first stats page and Esc leaves it with the message box empty.

    Both steps are visible, so afterwards every key sent before has been
    taken, and the next command's message cannot be mistaken for an earlier
    one's. Returns the screen with the empty box."""
    term.press_and_wait("v", lambda s: STATS_HEADING in message_box(s), what="the stats page")
    return term.press_and_wait("Escape", lambda s: in_combat(s) and message_box(s).strip() == "",
                               what="the command loop with an empty message box")
