#!/usr/bin/env python3
"""Writes core/unicode_tables.h and core/unicode_tables.cpp: the case-mapping
triples and the category ranges of Unicode 5.1.0.

Debian's unicode-data package carries a newer database; characters and
mappings that DerivedAge dates after 5.1 are left out, so text written before
then maps as it always did (no Georgian Mtavruli or Cherokee lower case).

Run from the repository root:  python3 tools/gen_unicode_tables.py
The build never runs this; its output is committed."""

import os
import sys

UCD = os.environ.get("UCD_DIR", "/usr/share/unicode")
MAX_AGE = (5, 1)

# Category numbers: general categories, bidirectional classes and a few
# derived sets, in the numbering the case and class tests use.
GENERAL = ["Mn", "Mc", "Me", "Nd", "Nl", "No", "Zs", "Zl", "Zp", "Cc", "Cf",
           None, "Co", "Cn", "Lu", "Ll", "Lt", "Lm", "Lo",
           "Pc", "Pd", "Ps", "Pe", "Po", "Sm", "Sc", "Sk", "So"]
BIDI = ["L", "R", "EN", "ES", "ET", "AN", "CS", "B", "S", "WS", "ON"]
BIDI_FIRST = 28
SUPPLEMENTARY = 11
DECOMPOSABLE = 39
ASSIGNED = 46
PI, PF, BIDI_AL, CASED = 47, 48, 49, 50
CATEGORY_COUNT = 51


def read_ages():
    ages = {}
    with open(os.path.join(UCD, "DerivedAge.txt"), encoding="utf-8") as f:
        for line in f:
            line = line.split("#")[0].strip()
            if not line:
                continue
            span, version = (x.strip() for x in line.split(";"))
            first, _, last = span.partition("..")
            first = int(first, 16)
            last = int(last, 16) if last else first
            age = tuple(int(x) for x in version.split("."))
            for c in range(first, last + 1):
                ages[c] = age
    return ages


def read_characters(known):
    """Code point -> the fields of its UnicodeData line, for known code points."""
    rows = {}
    range_start = None
    with open(os.path.join(UCD, "UnicodeData.txt"), encoding="utf-8") as f:
        for line in f:
            fields = line.rstrip("\n").split(";")
            code = int(fields[0], 16)
            if fields[1].endswith(", First>"):
                range_start = code
                continue
            first = range_start if fields[1].endswith(", Last>") else code
            range_start = None
            for c in range(first, code + 1):
                if known(c):
                    rows[c] = fields
    return rows


def case_table(rows, known):
    def mapping(text):
        if not text:
            return None
        target = int(text, 16)
        return target if known(target) else None

    upper, lower, title = [], [], []
    for code in sorted(rows):
        fields = rows[code]
        up, low, tit = mapping(fields[12]), mapping(fields[13]), mapping(fields[14])
        if up is not None and low is not None:
            title.append((code, up, low))
        elif low is not None:
            upper.append((code, low, tit if tit is not None else code))
        elif up is not None:
            lower.append((code, up, tit if tit is not None else up))
    return upper, lower, title


def ranges(codes):
    out = []
    for c in sorted(codes):
        if out and out[-1][1] == c - 1:
            out[-1][1] = c
        else:
            out.append([c, c])
    return out


def category_table(rows, cased):
    members = [set() for _ in range(CATEGORY_COUNT)]
    for code, fields in rows.items():
        general, bidi, decomposition = fields[2], fields[4], fields[5]
        if general in GENERAL:
            members[GENERAL.index(general)].add(code)
        if general == "Pi":
            members[PI].add(code)
        if general == "Pf":
            members[PF].add(code)
        if bidi in BIDI:
            members[BIDI_FIRST + BIDI.index(bidi)].add(code)
        if bidi == "AL":
            members[BIDI_AL].add(code)
        if decomposition and not decomposition.startswith("<"):
            members[DECOMPOSABLE].add(code)
        members[ASSIGNED].add(code)
        if code in cased:
            members[CASED].add(code)
    table = [ranges(m) for m in members]
    table[SUPPLEMENTARY] = [[0x10000, 0x10FFFF]]
    return table


def words_block(words, per_line):
    lines = []
    for i in range(0, len(words), per_line):
        lines.append("    " + ", ".join(words[i:i + per_line]) + ",")
    return "\n".join(lines)


def main():
    ages = read_ages()

    def known(c):
        return c in ages and ages[c] <= MAX_AGE

    rows = read_characters(known)
    upper, lower, title = case_table(rows, known)
    triples = upper + lower + title
    case_words = ["0x%04X" % w for t in triples for w in t]

    categories = category_table(rows, {t[0] for t in triples})
    index, range_words = [], []
    for cat in categories:
        index.append(len(range_words) if cat else 0xFFFF)
        for first, last in cat:
            range_words += ["0x%04X" % first, "0x%04X" % last]
    index.append(len(range_words))
    if len(range_words) >= 0xFFFF:
        sys.exit("category table too large for 16-bit indexes")

    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    header = f"""#pragma once
// Generated by tools/gen_unicode_tables.py from the Unicode Character
// Database, keeping what Unicode 5.1.0 defines. Do not edit.
#include <cstdint>

namespace tool::unicode {{

// Case triples in three sections, each sorted by its first word:
//   upper-case letters {{code, lower, title}},
//   lower-case letters {{code, upper, title}},
//   title-case letters {{code, upper, lower}}.
inline constexpr uint16_t case_upper_words = {len(upper) * 3};
inline constexpr uint16_t case_lower_words = {len(lower) * 3};
inline constexpr uint32_t case_table_words = {len(case_words)};
extern const uint32_t case_table[case_table_words];

// Closed ranges {{first, last}}, category after category; category_index[n]
// is the word where category n starts (0xFFFF: no ranges), and the last
// entry is the end of the array.
inline constexpr int category_count = {CATEGORY_COUNT};
inline constexpr uint32_t category_words = {len(range_words)};
extern const uint32_t category_ranges[category_words];
extern const uint16_t category_index[category_count + 1];

}}  // namespace tool::unicode
"""
    source = f"""// Generated by tools/gen_unicode_tables.py. Do not edit.
#include "core/unicode_tables.h"

namespace tool::unicode {{

const uint32_t case_table[case_table_words] = {{
{words_block(case_words, 9)}
}};

const uint32_t category_ranges[category_words] = {{
{words_block(range_words, 8)}
}};

const uint16_t category_index[category_count + 1] = {{
{words_block([str(i) for i in index], 10)}
}};

}}  // namespace tool::unicode
"""
    with open(os.path.join(root, "core", "unicode_tables.h"), "w") as f:
        f.write(header)
    with open(os.path.join(root, "core", "unicode_tables.cpp"), "w") as f:
        f.write(source)
    print(f"case triples: {len(upper)} upper, {len(lower)} lower, {len(title)} title; "
          f"{len(case_words)} words")
    print(f"category ranges: {len(range_words) // 2}")


if __name__ == "__main__":
    main()
