#!/usr/bin/env python3
"""Makes tests/fixtures/db/program-sql.txt from QUILLA_SQL_LOG files.

Run part of the suite with QUILLA_SQL_LOG=<log> (every distinct Jet text the
program translates is appended to the log, one a line, escaped), then:
    collect_program_sql.py <log>... > tests/fixtures/db/program-sql.txt
Texts that differ only in their quoted values and numbers are kept once.
The file's own work (its attached copies "main."/"restoring.", sqlite_master,
PRAGMA) never reaches a server and is left out, and so are the
triggers some tests put on the file to make a write fail (SQLite's own).
"""
import re
import sys

FILE_ONLY = re.compile(r"sqlite_|\bpragma\b|\bmain\.|\brestoring\.|\battach\b|\bdetach\b|\bvacuum\b|\btrigger\b", re.I)


def shape(line):
    s = re.sub(r"'(?:[^']|'')*'", "'?'", line)
    s = re.sub(r"#[^#]{1,40}#", "#?#", s)
    s = re.sub(r"\b\d+(?:\.\d+)?\b", "0", s)
    return re.sub(r"\s+", " ", s).strip().lower()


def main():
    seen = {}
    for path in sys.argv[1:]:
        with open(path, encoding="utf-8", errors="surrogateescape") as f:
            for line in f:
                line = line.rstrip("\n")
                if not line.strip() or FILE_ONLY.search(line):
                    continue
                seen.setdefault(shape(line), line)
    out = sys.stdout
    out.write("# The Jet SQL texts the program sent in a run of the suite on the file (QUILLA_SQL_LOG),\n")
    out.write("# one a line (\\\\, \\n, \\r escaped), one of each shape; made by tests/platform/db/collect_program_sql.py.\n")
    for key in sorted(seen):
        out.write(seen[key] + "\n")


main()
