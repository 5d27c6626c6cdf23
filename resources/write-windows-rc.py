#!/usr/bin/env python3
"""Writes the Windows resource script of the program out of resources/, the same files that the
Qt build compiles in: every picture of png/ (type PNG, the @2x drawings type PNG2X), the dialog
templates of dialog/ (type DIALOGJSON: JSON in pixels), the menus of menus/ as MENU statements,
strings.txt as a STRINGTABLE, and the icon and cursor that the build made with icotool.

    write-windows-rc.py RESOURCES_DIR OUTPUT_RC [--icon FILE.ico] [--cursor FILE.cur]

(the icon's and the cursor's ids are their file names). A folder that is missing is no error: the
tests write scripts of a string table alone.

The script is UTF-8 (#pragma code_page(65001)), so texts keep every character. A table or menu
that the Qt build would read differently is an error here, never a silently different program.
"""
import argparse
import pathlib
import re
import sys

# Resource types of our own; resources/ResourceIds.h names them for the program.
TYPE_PNG = "PNG"
TYPE_DOUBLE_SIZE_PNG = "PNG2X"
TYPE_DIALOG = "DIALOGJSON"


def fail(path, line, what):
    sys.exit(f"{path}:{line}: {what}")


def rc_path(path):
    # Resource compilers read backslashes in quoted names as escapes; forward slashes are fine.
    text = path.resolve().as_posix()
    if '"' in text:
        sys.exit(f"{text}: a resource file name may not hold a double quote")
    return f'"{text}"'


def rc_text(text):
    """A resource-script string holding text: quotes doubled, the controls the table allows as
    escapes, every other character as it is (the script is UTF-8)."""
    out = []
    for c in text:
        if c == '"':
            out.append('""')
        elif c == "\\":
            out.append("\\\\")
        elif c == "\t":
            out.append("\\t")
        elif c == "\n":
            out.append("\\n")
        elif ord(c) < 0x20:
            out.append(f"\\x{ord(c):02x}")
        else:
            out.append(c)
    return '"' + "".join(out) + '"'


def unescape_table_text(text):
    # The string table's escapes, as ParseStringTable reads them: \t \n \\; any other backslash
    # stays a backslash.
    out = []
    i = 0
    while i < len(text):
        c = text[i]
        if c == "\\" and i + 1 < len(text) and text[i + 1] in "tn\\":
            out.append({"t": "\t", "n": "\n", "\\": "\\"}[text[i + 1]])
            i += 2
            continue
        out.append(c)
        i += 1
    return "".join(out)


def string_table(path):
    """The entries of strings.txt, as ParseStringTable reads them: lines "ID<TAB>TEXT", later
    entries replacing earlier ones, comments, blank texts and lines without an id skipped."""
    try:
        content = path.read_bytes().decode("utf-8")
    except UnicodeDecodeError as error:
        fail(path, 1, f"not UTF-8 ({error})")
    content = content.removeprefix("\ufeff")
    entries = {}
    for number, line in enumerate(content.split("\n"), start=1):
        line = line.removesuffix("\r")
        if line.startswith("#") or "\t" not in line:
            continue
        key, text = line.split("\t", 1)
        key = key.strip(" \t\n\v\f\r").removeprefix("+")
        if not re.fullmatch(r"[0-9]+", key) or int(key) > 0xFFFF:
            continue
        text = unescape_table_text(text)
        if text:
            entries[int(key)] = text
    return entries


def numbered_files(folder, pattern):
    found = []
    for path in folder.glob(pattern):
        match = re.fullmatch(r"([0-9]+)(@2x)?\.[a-z]+", path.name)
        if match:
            found.append((int(match.group(1)), bool(match.group(2)), path))
    return sorted(found)


MENU_WORDS = {"BEGIN", "END", "POPUP", "MENUITEM", "SEPARATOR", "GRAYED", "INACTIVE", "CHECKED",
              "MENUBREAK", "MENUBARBREAK", "HELP"}


def menu_statement(path):
    """The MENU statement of a menu source: our sources say "MENU <id>" and take '#' comments;
    the rest of their grammar is the resource script's, texts included (\\" becomes "")."""
    out = []
    menu_id = None
    for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), start=1):
        code, i, in_text = [], 0, False
        while i < len(line):
            c = line[i]
            if in_text:
                if c == "\\" and i + 1 < len(line):
                    code.append('""' if line[i + 1] == '"' else line[i:i + 2])
                    i += 2
                    continue
                if c == '"':
                    in_text = False
            elif c == '"':
                in_text = True
            elif c == "#":
                break
            code.append(c)
            i += 1
        if in_text:
            fail(path, number, "text not closed")
        code = "".join(code).rstrip()
        header = re.fullmatch(r"\s*MENU\s+(\S+)\s*", code)
        if menu_id is None and header:
            menu_id = int(header.group(1), 0)
            out.append(f"{menu_id} MENU")
        elif code.strip():
            out.append(code)
    if menu_id is None:
        fail(path, 1, "no MENU statement")
    if str(menu_id) != path.stem:
        fail(path, 1, f"menu {menu_id} is in a file not named after its id")
    return out


def main():
    parser = argparse.ArgumentParser(description="Writes the Windows resource script of resources/.")
    parser.add_argument("resources", type=pathlib.Path)
    parser.add_argument("output", type=pathlib.Path)
    parser.add_argument("--icon", type=pathlib.Path)
    parser.add_argument("--cursor", type=pathlib.Path)
    args = parser.parse_args()
    root = args.resources
    lines = [
        "// The program's resources, written at build time by resources/write-windows-rc.py out of",
        "// resources/: edit those files, not this one.",
        "#pragma code_page(65001)",
        "LANGUAGE 0, 0",
        "",
    ]
    table = root / "strings.txt"
    entries = sorted(string_table(table).items()) if table.exists() else []
    if entries:
        lines += ["STRINGTABLE", "BEGIN"]
        lines += [f"  {key}, {rc_text(text)}" for key, text in entries]
        lines += ["END", ""]
    for number, double, path in numbered_files(root / "png", "*.png"):
        lines.append(f"{number} {TYPE_DOUBLE_SIZE_PNG if double else TYPE_PNG} {rc_path(path)}")
    for number, _, path in numbered_files(root / "dialog", "*.json"):
        lines.append(f"{number} {TYPE_DIALOG} {rc_path(path)}")
    if args.icon:
        lines.append(f"{int(args.icon.stem)} ICON {rc_path(args.icon)}")
    if args.cursor:
        lines.append(f"{int(args.cursor.stem)} CURSOR {rc_path(args.cursor)}")
    for path in sorted((root / "menus").glob("*.menu")):
        lines += [""] + menu_statement(path)
    args.output.write_text("\n".join(lines) + "\n", encoding="utf-8")


if __name__ == "__main__":
    main()
