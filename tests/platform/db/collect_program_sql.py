#!/usr/bin/env python3
"""Makes tests/fixtures/db/program-sql.txt from QUILLA_SQL_LOG files.

Run part of the suite with QUILLA_SQL_LOG=<log> (every distinct Jet text the
program translates is appended to the log, one a line, escaped), then:
    collect_program_sql.py <log>... > tests/fixtures/db/program-sql.txt
(an earlier program-sql.txt may be given among the logs; its # lines are skipped).
Texts that differ only in their quoted values and numbers are kept once.
The file's own work (its attached copies "main."/"restoring.", sqlite_master,
PRAGMA) never reaches a server and is left out, and so are the
triggers some tests put on the file to make a write fail (SQLite's own).
Texts on tables the program's schema (apps/DbBuilder/Schema.sql) does not
hold are the tests' own scratch tables, not the program's, and are left out.
"""
import os
import re
import sys

FILE_ONLY = re.compile(r"sqlite_|\bpragma\b|\bmain\.|\brestoring\.|\battach\b|\bdetach\b|\bvacuum\b|\btrigger\b", re.I)


# Texts tests write on the schema's tables to see what the file makes of a
# value of another type, of a column or table layout of their own, or of
# SQLite's own functions: the tests', not the program's.
TEST_WRITTEN = re.compile(r"'50[% ]off'|'c', \d+, \d+, \d+, \d+, \d+\)$|\bchar\(0\)|'one', SortID|\bset Extra\b|"
                          r"CustomHumans = Mid\(|^create table OrderList \(SortID SHORT|"
                          r"^insert into OrderList values \(\d+, '|^insert into AreaInfoCL values \(\d+, '", re.I)
SCHEMA = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "apps", "DbBuilder", "Schema.sql")
TABLE_AT = re.compile(r"\b(?:from|join|into|update|table|view)\s+(?:if\s+(?:not\s+)?exists\s+)?\[?([A-Za-z_][A-Za-z_0-9]*)", re.I)


def schema_names():
    with open(SCHEMA, encoding="utf-8") as f:
        return {m.lower() for m in re.findall(r"create\s+(?:table|view)\s+\[?([A-Za-z_][A-Za-z_0-9]*)", f.read(), re.I)}


def on_schema(line, names):
    unquoted = re.sub(r"'(?:[^']|'')*'", "''", line)
    targets = TABLE_AT.findall(unquoted) + re.findall(r"\bindex\b[^(]*?\bon\s+\[?([A-Za-z_][A-Za-z_0-9]*)", unquoted, re.I)
    return all(m.lower() in names for m in targets)


def shape(line):
    s = re.sub(r"'(?:[^']|'')*'", "'?'", line)
    s = re.sub(r"#[^#]{1,40}#", "#?#", s)
    s = re.sub(r"\b\d+(?:\.\d+)?\b", "0", s)
    return re.sub(r"\s+", " ", s).strip().lower()


def main():
    seen = {}
    names = schema_names()
    for path in sys.argv[1:]:
        with open(path, encoding="utf-8", errors="surrogateescape") as f:
            for line in f:
                line = line.rstrip("\n")
                if not line.strip() or line.startswith("#") or FILE_ONLY.search(line) or TEST_WRITTEN.search(line) or not on_schema(line, names):
                    continue
                seen.setdefault(shape(line), line)
    out = sys.stdout
    out.write("# The Jet SQL texts the program sent in a run of the suite on the file (QUILLA_SQL_LOG),\n")
    out.write("# one a line (\\\\, \\n, \\r escaped), one of each shape; made by tests/platform/db/collect_program_sql.py.\n")
    for key in sorted(seen):
        out.write(seen[key] + "\n")


main()
