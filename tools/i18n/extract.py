#!/usr/bin/env python3
"""Gathers every text the player sees into the catalogue template, content/locale/townbus.pot.

Texts come from two places:
- the content: the text fields of the scenes the game loads and of every template
  (Text.text, BusSelection._description, InstructionPannel.Instructions, ModeText.texts), except
  texts with no letter in them (numbers, times, placeholders such as "0:00") and labels authored
  with "translate": false;
- the code: literals marked N_("..."), and the texts of tr("..."), trf("...", ...) and
  trn("...", "...", n) calls, in src/.

It also writes the pseudo-locale's catalogue, content/locale/pseudo.po: every text 40 % longer,
its letters accented, so a label that cannot take a longer translation shows it at once.

  tools/i18n/extract.py            write townbus.pot and pseudo.po, and bring each language's .po
                                   up to date with msgmerge (new texts arrive untranslated)
  tools/i18n/extract.py --check    write nothing; exit 1 when townbus.pot or pseudo.po is stale
"""
import argparse
import json
import math
import os
import re
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
CONTENT = os.path.join(ROOT, "content")
LOCALE = os.path.join(CONTENT, "locale")
POT = os.path.join(LOCALE, "townbus.pot")
PSEUDO = os.path.join(LOCALE, "pseudo.po")

# Scenes for developers only: the game never opens them on its own.
DEVELOPER_SCENES = {"Showcase", "Sandbox", "DriveTest"}

# The content fields whose texts the player reads.
TEXT_FIELDS = {
    "Text": ["text"],
    "BusSelection": ["_description"],
    "InstructionPannel": ["Instructions"],
    "ModeText": ["texts"],
}

LETTER = re.compile(r"[^\W\d_]", re.UNICODE)
PLACEHOLDER = re.compile(r"\{\d+(?::[^{}]*)?\}")

HEADER = """# The texts of Town Bus. Written by tools/i18n/extract.py: do not edit by hand.
msgid ""
msgstr ""
"Project-Id-Version: townbus\\n"
"MIME-Version: 1.0\\n"
"Content-Type: text/plain; charset=UTF-8\\n"
"Content-Transfer-Encoding: 8bit\\n"
"""


class Messages:
    def __init__(self):
        self.order = []
        self.refs = {}
        self.plurals = {}

    def add(self, msgid, ref, plural=None):
        if not msgid or not LETTER.search(msgid):
            return
        if msgid not in self.refs:
            self.order.append(msgid)
            self.refs[msgid] = []
        if ref not in self.refs[msgid]:
            self.refs[msgid].append(ref)
        if plural is not None:
            self.plurals[msgid] = plural


def walk_objects(objects, path, file_ref, out):
    for o in objects:
        name = o.get("name", "?")
        here = f"{path}/{name}" if path else name
        for comp in o.get("components", []):
            fields = TEXT_FIELDS.get(comp.get("type"))
            if not fields or comp.get("translate", True) is False:
                continue
            for f in fields:
                v = comp.get(f)
                for t in (v if isinstance(v, list) else [v]):
                    if isinstance(t, str):
                        out.add(t, f"{file_ref}:{here}")
        walk_objects(o.get("children", []), here, file_ref, out)


def content_texts(out):
    for folder in ("scenes", "templates"):
        d = os.path.join(CONTENT, folder)
        for fn in sorted(os.listdir(d)):
            if not fn.endswith(".json") or fn[:-5] in DEVELOPER_SCENES:
                continue
            with open(os.path.join(d, fn), encoding="utf-8") as fh:
                doc = json.load(fh)
            objects = doc.get("objects", []) if isinstance(doc, dict) else []
            if isinstance(doc, dict) and "objects" not in doc:
                objects = [doc]  # a template is one object
            walk_objects(objects, "", f"{folder}/{fn}", out)


# A C++ string literal, possibly one of several written side by side.
LITERAL = r'"(?:[^"\\\n]|\\.)*"'
LITERALS = rf"(?:{LITERAL}\s*)+"
CALLS = [
    ("one", re.compile(rf"\b(?:N_|tr|trf)\(\s*({LITERALS})")),
    ("plural", re.compile(rf"\btrn\(\s*({LITERALS}),\s*({LITERALS})")),
]
ESCAPES = {"n": "\n", "t": "\t", "r": "\r", "\\": "\\", '"': '"', "'": "'", "?": "?", "a": "\a", "0": "\0"}


def cpp_string(literals):
    out = ""
    for lit in re.findall(LITERAL, literals):
        body = lit[1:-1]
        i = 0
        while i < len(body):
            c = body[i]
            if c == "\\" and i + 1 < len(body):
                e = body[i + 1]
                if e == "x":
                    m = re.match(r"[0-9a-fA-F]+", body[i + 2:])
                    out += bytes([int(m.group(0), 16)]).decode("latin-1")
                    i += 2 + len(m.group(0))
                    continue
                if e == "u":
                    out += chr(int(body[i + 2:i + 6], 16))
                    i += 6
                    continue
                out += ESCAPES.get(e, e)
                i += 2
                continue
            out += c
            i += 1
    # UTF-8 written as \x escapes comes back as bytes
    try:
        return out.encode("latin-1").decode("utf-8")
    except UnicodeError:
        return out


def code_texts(out):
    src = os.path.join(ROOT, "src")
    files = []
    for base, _dirs, names in os.walk(src):
        for n in names:
            if n.endswith((".cpp", ".hpp")):
                files.append(os.path.join(base, n))
    for path in sorted(files):
        rel = os.path.relpath(path, ROOT)
        if rel.startswith(os.path.join("src", "platform", "i18n")):
            continue  # the lookups themselves
        with open(path, encoding="utf-8") as fh:
            text = fh.read()
        found = []
        for kind, rx in CALLS:
            for m in rx.finditer(text):
                line = text.count("\n", 0, m.start()) + 1
                if kind == "one":
                    found.append((m.start(), line, cpp_string(m.group(1)), None))
                else:
                    found.append((m.start(), line, cpp_string(m.group(1)), cpp_string(m.group(2))))
        # The file, not the line: moving code about leaves the template as it is.
        for _pos, _line, msgid, plural in sorted(found):
            out.add(msgid, rel, plural)


def quote(s):
    s = s.replace("\\", "\\\\").replace('"', '\\"').replace("\t", "\\t").replace("\r", "\\r")
    if "\n" in s.rstrip("\n") or len(s) > 70:
        parts = s.split("\n")
        lines = [p + "\\n" for p in parts[:-1]] + ([parts[-1]] if parts[-1] else [])
        return '""\n' + "\n".join(f'"{p}"' for p in lines)
    return '"' + s.replace("\n", "\\n") + '"'


def entry(msgid, refs, plural, strs):
    lines = []
    for r in refs:
        lines.append(f"#: {r}")
    if PLACEHOLDER.search(msgid) or (plural and PLACEHOLDER.search(plural)):
        lines.append("#, python-brace-format")
    lines.append(f"msgid {quote(msgid)}")
    if plural is not None:
        lines.append(f"msgid_plural {quote(plural)}")
        for k, s in enumerate(strs):
            lines.append(f"msgstr[{k}] {quote(s)}")
    else:
        lines.append(f"msgstr {quote(strs[0])}")
    return "\n".join(lines) + "\n"


def template(msgs):
    parts = [HEADER]
    for m in msgs.order:
        plural = msgs.plurals.get(m)
        parts.append(entry(m, msgs.refs[m], plural, ["", ""] if plural is not None else [""]))
    return "\n".join(parts)


# ---- the pseudo-locale

ACCENTS = dict(zip("AEIOUYCNSZGLRTKHJWDaeiouycnszglrtkhjwd",
                   "ÁÉÍÓÚÝÇÑŠŽĞĹŘŤĶĤĴŴĎáéíóúýçñšžğĺřťķĥĵŵď"))
EXTRA_UPPER, EXTRA_LOWER = "ÅÉÎÕÜ", "åéîõü"


def pseudo(text):
    """The text with its letters accented and every word longer, 40 % longer in all."""
    pieces = re.split(r"(\{\d+(?::[^{}]*)?\}|\\n|\n)", text)
    plain = sum(len(p) for i, p in enumerate(pieces) if i % 2 == 0)
    extra = math.ceil(plain * 1.4) - plain
    words = []  # (piece index, start, end)
    for i in range(0, len(pieces), 2):
        for m in re.finditer(r"[^\W\d_]+", pieces[i]):
            words.append((i, m.start(), m.end()))
    letters = sum(e - s for _i, s, e in words)
    shares = []
    given = 0
    for _i, s, e in words:
        k = (extra * (e - s)) // letters if letters else 0
        shares.append(k)
        given += k
    # the rest to the longest words first
    order = sorted(range(len(words)), key=lambda w: -(words[w][2] - words[w][1]))
    for w in order[: max(0, extra - given)]:
        shares[w] += 1
    if not words and extra > 0:
        pieces[-1 if len(pieces) % 2 else -2] += "·" * extra
    out = list(pieces)
    by_piece = {}
    for w, (i, s, e) in enumerate(words):
        by_piece.setdefault(i, []).append((s, e, shares[w]))
    for i, spans in by_piece.items():
        p = pieces[i]
        res, last = "", 0
        for s, e, k in spans:
            word = p[s:e]
            res += p[last:s] + "".join(ACCENTS.get(c, c) for c in word)
            filler = EXTRA_UPPER if word.isupper() else EXTRA_LOWER
            res += "".join(filler[j % len(filler)] for j in range(k))
            last = e
        out[i] = res + p[last:]
    for i in range(0, len(pieces), 2):
        if i not in by_piece:
            out[i] = "".join(ACCENTS.get(c, c) for c in out[i])
    return "".join(out)


def pseudo_catalogue(msgs):
    head = HEADER.replace("# The texts of Town Bus.", "# The pseudo-locale: every text 40 % longer, accented.")
    head += '"Language: pseudo\\n"\n"Plural-Forms: nplurals=2; plural=(n != 1);\\n"\n'
    parts = [head]
    for m in msgs.order:
        plural = msgs.plurals.get(m)
        strs = [pseudo(m), pseudo(plural)] if plural is not None else [pseudo(m)]
        parts.append(entry(m, [], plural, strs))
    return "\n".join(parts)


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--check", action="store_true", help="only check that the template and pseudo.po are current")
    args = ap.parse_args()
    msgs = Messages()
    content_texts(msgs)
    code_texts(msgs)
    wanted = {POT: template(msgs), PSEUDO: pseudo_catalogue(msgs)}
    if args.check:
        stale = []
        for path, text in wanted.items():
            try:
                with open(path, encoding="utf-8") as fh:
                    have = fh.read()
            except OSError:
                have = None
            if have != text:
                stale.append(os.path.relpath(path, ROOT))
        if stale:
            print("stale: " + ", ".join(stale) + ": a text was added, changed or removed; run tools/i18n/extract.py "
                  "and translate what it adds to each content/locale/*.po", file=sys.stderr)
            return 1
        print(f"{len(msgs.order)} texts; the template and the pseudo-locale are current")
        return 0
    os.makedirs(LOCALE, exist_ok=True)
    for path, text in wanted.items():
        with open(path, "w", encoding="utf-8") as fh:
            fh.write(text)
    for fn in sorted(os.listdir(LOCALE)):
        if fn.endswith(".po") and fn != "pseudo.po":
            subprocess.run(["msgmerge", "--quiet", "--update", "--no-fuzzy-matching", "--backup=none", "--no-wrap",
                            os.path.join(LOCALE, fn), POT], check=True)
    print(f"{len(msgs.order)} texts written to {os.path.relpath(POT, ROOT)}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
