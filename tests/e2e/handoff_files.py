"""The hand-off files of the game for the end-to-end tests: built in the
game's item format (lines ended by CR LF, items separated by commas, texts in
double quotes) and read back item by item.

Every builder takes the values a test cares about and fills in the rest with
a level-1 warrior that the other programs accept."""

import os


def quoted(text):
    return '"' + text + '"'


def item_text(lines):
    """Lines of items, each item already in its file form, as file content."""
    return "".join(",".join(str(item) for item in line) + "\r\n" for line in lines)


def configuration(video_choice="0"):
    """VORNAL1.CFG: the game's name and the screen mode; the version."""
    return item_text([[quoted("VORNAL"), quoted(video_choice)], [quoted("1.01")]])


def game_data(switches=("OFF",) * 11, separator="/"):
    """GAMEDATA.TMP: the separator and three texts; the eleven switches."""
    return item_text([[quoted(separator), quoted("G2"), quoted("G3"), quoted("G4")],
                      [quoted(s) for s in switches]])


def character(name="ARWEN", class_name="WARRIOR", level=1, experience=0, gold=100, hp=100, max_hp=250, sp=0,
              max_sp=0, attributes=(10, 8, 9, 7), weapon="LONG SWORD", weapon_attack=12, max_attack=340,
              class_code="1", separator="/", game_text3="G3", switches=("OFF",) * 11):
    """CHARACTR.BAK: the character in seven lines, its class code with two
    texts, the eleven switches."""
    return item_text([
        [quoted(name)],
        [quoted(class_name), level],
        [experience, gold],
        [hp, max_hp],
        [sp, max_sp],
        list(attributes),
        [quoted(weapon), weapon_attack, max_attack],
        [quoted(class_code), quoted(separator), quoted(game_text3)],
        [quoted(s) for s in switches],
    ])


def switches(on=(), rest=None):
    """Eleven switches: "ON" where the number (1 to 11) is in `on`, else "OFF"
    or the texts of `rest` for switches 9 to 11."""
    values = ["ON" if number in on else "OFF" for number in range(1, 12)]
    if rest is not None:
        values[8:] = list(rest)
    return tuple(values)


def lay_files(folder, **files):
    """Writes files by name (VORNAL1_CFG="..." for VORNAL1.CFG) into the folder, bytes or text as given."""
    for key, content in files.items():
        if content is None:
            continue
        name = key.replace("_", ".")
        mode = "wb" if isinstance(content, bytes) else "w"
        with open(os.path.join(folder, name), mode, **({} if mode == "wb" else {"newline": ""})) as f:
            f.write(content)


def read(folder, name):
    """The file's text as it stands (line ends kept), or None when there is no such file."""
    path = os.path.join(folder, name)
    if not os.path.exists(path):
        return None
    with open(path, newline="") as f:
        return f.read()


def read_items(path):
    """The items of a file of the game, quotes taken off."""
    with open(path, newline="") as f:
        content = f.read()
    items = []
    for line in content.split("\r\n"):
        if line:
            items.extend(part.strip('"') for part in line.split(","))
    return items
