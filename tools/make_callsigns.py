#!/usr/bin/env python3
"""Writes data/lotw-user-activity.csv: invented callsigns for Send Calls.

Every line is "CALL,YYYY-MM-DD,HH:MM:SS". The callsigns are drawn from a fixed
seed, so the file comes out the same on every run. They take the shapes that
amateur callsigns take: a prefix (one or two letters, or a digit and a letter,
or a letter and a digit), one district digit and a suffix of one to three
letters, sometimes with a portable indicator (W1ABC/P, K1ABC/7, DL/K1ABC).
They are generated, not taken from any list of stations.

    python3 tools/make_callsigns.py [count] [output]
"""
import random
import string
import sys
from datetime import datetime, timedelta

SEED = 8
LETTERS = string.ascii_uppercase

# Prefixes, with a weight for how often each family is drawn.
US_PREFIXES = ["K", "N", "W"] + ["A" + c for c in "ABCDEFGHIJKL"] + \
              ["K" + c for c in LETTERS] + ["N" + c for c in LETTERS] + \
              ["W" + c for c in LETTERS]
DX_PREFIXES = ["VE", "VA", "VY", "G", "M", "GM", "GW", "GI", "EI", "F", "DL", "DK",
               "DJ", "DO", "ON", "PA", "PD", "OZ", "SM", "SA", "LA", "OH", "ES",
               "YL", "LY", "SP", "SQ", "OK", "OL", "OM", "HA", "HG", "YO", "LZ",
               "SV", "I", "IK", "IZ", "EA", "EB", "CT", "HB", "OE", "S5", "9A",
               "E7", "Z3", "4X", "4Z", "UA", "RA", "RV", "UR", "UT", "EU", "JA",
               "JH", "JR", "JE", "HL", "DS", "BV", "BG", "BH", "VR", "VU", "HS",
               "9M", "YB", "DU", "VK", "ZL", "ZS", "PY", "PU", "LU", "CE", "CX",
               "HK", "YV", "OA", "XE", "TI", "HP", "CO", "KP", "KH", "KL", "V3",
               "5B", "A4", "A6", "9K", "EA8", "CU", "TF", "OY", "OX"]
PORTABLE = ["/P", "/M", "/QRP", "/MM", "/AM"]
AREA_SUFFIX = ["/1", "/2", "/3", "/4", "/5", "/6", "/7", "/8", "/9", "/0"]
VISITED = ["DL", "F", "G", "EA", "I", "PA", "OH", "SM", "VE", "JA", "VK", "ZL",
           "CT", "HB0", "LX", "OE", "OZ", "TF", "CU", "EA8", "KH6", "KP4", "VP9"]


def base_call(rng):
    if rng.random() < 0.55:
        prefix = rng.choice(US_PREFIXES)
        # Two-letter US prefixes take suffixes of one to three letters, the
        # single-letter ones two or three.
        if len(prefix) == 1:
            suffix_len = rng.choice([2, 3, 3])
        else:
            suffix_len = rng.choice([1, 2, 2, 3, 3, 3])
    else:
        prefix = rng.choice(DX_PREFIXES)
        suffix_len = rng.choice([1, 2, 2, 3, 3, 3])
    digit = str(rng.randint(0, 9))
    suffix = "".join(rng.choice(LETTERS) for _ in range(suffix_len))
    return prefix + digit + suffix


def callsign(rng):
    call = base_call(rng)
    roll = rng.random()
    if roll < 0.04:
        call += rng.choice(PORTABLE)
    elif roll < 0.07:
        call += rng.choice(AREA_SUFFIX)
    elif roll < 0.10:
        call = rng.choice(VISITED) + "/" + call
    return call


def main():
    count = int(sys.argv[1]) if len(sys.argv) > 1 else 2500
    out = sys.argv[2] if len(sys.argv) > 2 else "data/lotw-user-activity.csv"
    rng = random.Random(SEED)
    start = datetime(2024, 1, 1)
    seen = set()
    lines = []
    while len(lines) < count:
        call = callsign(rng)
        if call in seen:
            continue
        seen.add(call)
        when = start + timedelta(seconds=rng.randint(0, 3 * 365 * 24 * 3600))
        lines.append(f"{call},{when:%Y-%m-%d},{when:%H:%M:%S}")
    with open(out, "w", newline="\n", encoding="ascii") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
