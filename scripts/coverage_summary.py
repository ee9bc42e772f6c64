#!/usr/bin/env python3
"""Sums gcov's counts of a coverage build (scripts/coverage) per source file and per folder.

Usage: coverage_summary.py BUILD_DIR SOURCE_DIR

Runs gcov on every .gcda file of BUILD_DIR and writes into BUILD_DIR:
  coverage-by-folder.txt  lines and functions that ran, per library folder
  coverage-by-file.txt    the same per source file
  uncovered/<path>.txt    the lines of each source file that no test reached
Only the project's .cpp files count (headers are compiled into many objects; tests are left
out). A line counts as reached when any object that holds it ran it.
"""
import collections
import gzip
import json
import os
import subprocess
import sys


def gcov_json(gcda):
    # gcov writes "<name>.gcov.json.gz" into the current folder; run it in a scratch folder.
    out = subprocess.run(["gcov", "--json-format", "--stdout", gcda], capture_output=True,
                         cwd=os.path.dirname(gcda))
    if out.returncode != 0:
        return []
    docs = []
    for chunk in out.stdout.splitlines():
        chunk = chunk.strip()
        if not chunk:
            continue
        try:
            docs.append(json.loads(chunk))
        except json.JSONDecodeError:
            try:
                docs.append(json.loads(gzip.decompress(chunk)))
            except Exception:
                pass
    return docs


def main():
    build, source = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    lines = collections.defaultdict(dict)       # file -> line -> count
    functions = collections.defaultdict(dict)   # file -> function -> count
    for folder, _, names in os.walk(build):
        for name in names:
            if not name.endswith(".gcda"):
                continue
            for doc in gcov_json(os.path.join(folder, name)):
                for f in doc.get("files", []):
                    path = os.path.normpath(os.path.join(doc.get("current_working_directory", ""),
                                                         f["file"]))
                    if not path.startswith(source + "/") or not path.endswith(".cpp"):
                        continue
                    rel = path[len(source) + 1:]
                    if rel.startswith("tests/") or rel.startswith("build"):
                        continue
                    for line in f.get("lines", []):
                        n = line["line_number"]
                        lines[rel][n] = max(lines[rel].get(n, 0), line["count"])
                    for fn in f.get("functions", []):
                        key = fn.get("demangled_name", fn["name"])
                        functions[rel][key] = max(functions[rel].get(key, 0),
                                                  fn["execution_count"])

    def pct(done, total):
        return 100.0 * done / total if total else 100.0

    by_folder = collections.defaultdict(lambda: [0, 0, 0, 0])
    with open(os.path.join(build, "coverage-by-file.txt"), "w") as out:
        out.write(f"{'file':60} {'lines':>6} {'covered':>8} {'functions':>9} {'covered':>8}\n")
        for rel in sorted(lines):
            total = len(lines[rel])
            done = sum(1 for c in lines[rel].values() if c > 0)
            ftotal = len(functions[rel])
            fdone = sum(1 for c in functions[rel].values() if c > 0)
            out.write(f"{rel:60} {total:6} {pct(done, total):7.1f}% {ftotal:9} "
                      f"{pct(fdone, ftotal):7.1f}%\n")
            counts = by_folder[os.path.dirname(rel)]
            counts[0] += total
            counts[1] += done
            counts[2] += ftotal
            counts[3] += fdone
            missed = sorted(n for n, c in lines[rel].items() if c == 0)
            target = os.path.join(build, "uncovered", rel + ".txt")
            os.makedirs(os.path.dirname(target), exist_ok=True)
            with open(os.path.join(source, rel), encoding="utf-8", errors="replace") as src:
                text = src.read().splitlines()
            with open(target, "w") as u:
                for n in missed:
                    u.write(f"{n:5}: {text[n - 1] if n <= len(text) else ''}\n")
    with open(os.path.join(build, "coverage-by-folder.txt"), "w") as out:
        out.write(f"{'folder':26} {'lines':>7} {'covered':>8} {'functions':>9} {'covered':>8}\n")
        for folder in sorted(by_folder):
            total, done, ftotal, fdone = by_folder[folder]
            out.write(f"{folder:26} {total:7} {pct(done, total):7.1f}% {ftotal:9} "
                      f"{pct(fdone, ftotal):7.1f}%\n")


if __name__ == "__main__":
    main()
