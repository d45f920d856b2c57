#!/usr/bin/env python3
"""Plants one-line faults in the .cpp files of one folder, one at a time, and
tells which of them the folder's tests miss.

A mutation changes one line: a comparison (< <= > >= == !=) into its
neighbour, an offset (+ 1, - 1) into the other, a small integer constant
into the next or the previous one (0 and 1 into each other), or removes a
statement that is only a call. For each planted fault the folder's library
and its tests are rebuilt (ninja, incrementally) and the folder's tests run
(ctest -L FOLDER, and the script tests for runtime/ or with --scripts) under
a time limit. A mutation that builds and passes every test survives; the
survivors are listed at the end with their diff. A mutation that does not
build is left out of the figures; one whose test program crashes or hangs
when the build runs it to list its tests is caught (killed, or timed out).
A run past the time limit is ended with every test it started.

The source file is restored after every mutation, also on Ctrl+C or an
error, and the build is brought back to the restored sources at the end.

    python3 tools/mutate.py runtime -n 40 --seed 7 -j3
    python3 tools/mutate.py host --files 'timer*' --list

A folder with no .cpp file of its own stands for its subfolders that have
some (services/ is one folder per module group): a fault planted in a
subfolder rebuilds and runs that subfolder's library and tests, with the
folder's own tests.

A mutation that cannot change behaviour (an equivalent mutation) is
recorded with its reason in tools/mutate_equivalent/FOLDER.txt, in blocks
separated by blank lines:

    host/settings.cpp
    - if (count > 0) store(count);
    + if (count >= 0) store(count);
    reason: storing 0 writes what the default already holds

The entry matches that change on every line of the file holding the old
text. When the same text is on several lines and only one of them is
equivalent, the file line names it with its number:

    host/shell_host.cpp:80
    - application_.reset();
    + {}
    reason: ...

Recorded mutations are left out of the sample (--with-equivalent keeps
them); an entry that matches no line any more (or whose numbered line no
longer holds its text) is reported, so the list follows the code.

The tests must pass before any fault is planted (checked first, unless
--no-baseline). Run it from the repository root with a configured build
directory (default build/). It is slow: a sample of a few dozen mutations
per folder is the usual run."""

import argparse
import difflib
import fnmatch
import os
import random
import re
import signal
import subprocess
import sys
import time

# A binary comparison is written with a blank on each side; template brackets,
# shifts, arrows and #include never are.
COMPARISONS = {"<": ["<="], "<=": ["<"], ">": [">="], ">=": [">"], "==": ["!="], "!=": ["=="]}
COMPARISON_RE = re.compile(r"(?<=\s)(<=|>=|==|!=|<|>)(?=\s)")
OFFSET_RE = re.compile(r"(?<=\s)([+-]) 1(?![\w.'])")
# An integer literal on its own: not part of a name, a float, a hex or
# octal number, or a digit group.
CONSTANT_RE = re.compile(r"(?<![\w.'])(\d+)(?![\w.'])")
SMALL_CONSTANT = 16
CALL_RE = re.compile(r"^(\s*)(?:::)?[A-Za-z_]\w*(?:(?:::|\.|->)[A-Za-z_~]\w*)*\s*\(.*\)\s*;\s*(//.*)?$")
# Folders whose code is also checked by another folder's tests, run with
# theirs whatever --labels says (the main window of host/ needs the views
# library, so its tests live in tests/views/).
ALSO_TESTED_BY = {"host": ["views"]}
NOT_A_CALL = {"return", "if", "while", "for", "switch", "case", "delete", "throw", "sizeof", "static_assert",
              "co_return", "goto", "else", "do"}


def strip_literals(line):
    """The line with the text of its string and character literals blanked
    and its // comment removed, columns kept."""
    out, i, n = [], 0, len(line)
    while i < n:
        c = line[i]
        if c == "/" and i + 1 < n and line[i + 1] == "/":
            break
        if c in "\"'":
            # A digit separator (1'000) is not a character literal.
            word = re.search(r"\w+$", line[:i])
            if c == "'" and word and word.group()[0].isdigit() and i + 1 < n and line[i + 1].isalnum():
                out.append(c)
                i += 1
                continue
            j = i + 1
            while j < n and line[j] != c:
                j += 2 if line[j] == "\\" else 1
            out.append(c + " " * (min(j, n) - i - 1) + (c if j < n else ""))
            i = j + 1
            continue
        out.append(c)
        i += 1
    return "".join(out)


def balanced(text):
    depth = 0
    for c in text:
        depth += c == "("
        depth -= c == ")"
        if depth < 0:
            return False
    return depth == 0


class Mutation:
    def __init__(self, path, index, kind, old, new):
        self.path, self.index, self.kind, self.old, self.new = path, index, kind, old, new

    def where(self):
        return f"{self.path}:{self.index + 1}"

    def shown(self):
        return self.old.strip() if self.kind == "dropped call" else self.new.strip()

    def diff(self):
        return "".join(difflib.unified_diff([self.old], [self.new], f"a/{self.path}", f"b/{self.path}", n=0,
                                            lineterm="\n")).replace("@@ -1 +1 @@", f"@@ -{self.index + 1} +{self.index + 1} @@")


def line_mutations(path, index, line):
    """Every one-line mutation of one source line."""
    code = strip_literals(line)
    stripped = code.strip()
    if not stripped or stripped.startswith("#") or stripped.startswith("static_assert"):
        return []
    found = []

    def replace(start, end, text, kind):
        new = line[:start] + text + line[end:]
        if new != line:
            found.append(Mutation(path, index, kind, line, new))

    for m in COMPARISON_RE.finditer(code):
        for other in COMPARISONS[m.group(1)]:
            replace(m.start(1), m.end(1), other, "comparison")
    for m in OFFSET_RE.finditer(code):
        replace(m.start(1), m.end(1), "-" if m.group(1) == "+" else "+", "offset")
    for m in CONSTANT_RE.finditer(code):
        text = m.group(1)
        if len(text) > 1 and text.startswith("0"):
            continue
        value = int(text)
        if value > SMALL_CONSTANT:
            continue
        for other in ([1] if value == 0 else [0] if value == 1 else [value + 1, value - 1]):
            replace(m.start(1), m.end(1), str(other), "constant")
    call = CALL_RE.match(code)
    if call and balanced(code):
        first = re.match(r"\s*(?:::)?([A-Za-z_]\w*)", code).group(1)
        # Two names before the parenthesis make a declaration, not a call.
        head = code[:code.index("(")].strip()
        if first not in NOT_A_CALL and not re.search(r"[\w>]\s+[A-Za-z_]\w*$", head):
            found.append(Mutation(path, index, "dropped call", line, call.group(1) + "{}\n"))
    return found


def file_mutations(path):
    with open(path, encoding="utf-8") as f:
        lines = f.readlines()
    found, in_comment = [], False
    for index, line in enumerate(lines):
        if in_comment:
            in_comment = "*/" not in line
            continue
        if line.lstrip().startswith("/*"):
            in_comment = "*/" not in line
            continue
        found.extend(line_mutations(path, index, line))
    return found


def read_equivalents(folder):
    """The recorded equivalent mutations of a folder: (path, line, old, new) ->
    reason, where line is the 1-based line number the entry is tied to, or
    None for every line with the old text."""
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "mutate_equivalent",
                        folder.replace("/", "_") + ".txt")
    if not os.path.exists(path):
        return path, {}
    found = {}
    with open(path, encoding="utf-8") as f:
        blocks = f.read().split("\n\n")
    for block in blocks:
        lines = [line for line in block.splitlines() if line.strip() and not line.startswith("#")]
        if not lines:
            continue
        if len(lines) != 4 or not (lines[1].startswith("- ") and lines[2].startswith("+ ")
                                   and lines[3].startswith("reason: ")):
            sys.exit(f"mutate: {path}: each entry is a file, '- old line', '+ new line', 'reason: ...':\n{block}")
        where = re.fullmatch(r"(.+?)(?::(\d+))?", lines[0].strip())
        line = int(where.group(2)) if where.group(2) else None
        found[(where.group(1), line, lines[1][2:].strip(), lines[2][2:].strip())] = lines[3][8:].strip()
    return path, found


def keys_of(m):
    """The entries that would record the mutation: tied to its line, or to
    every line with its text."""
    return {(m.path, m.index + 1, m.old.strip(), m.new.strip()), (m.path, None, m.old.strip(), m.new.strip())}


def shown_key(key):
    path, line, old, _ = key
    return f"{path}:{line}: {old}" if line else f"{path}: {old}"


def interrupt(*_):
    raise KeyboardInterrupt


class Plant:
    """One mutation written into its file; the file comes back on exit,
    whatever ends the block."""

    def __init__(self, mutation):
        self.mutation = mutation

    def __enter__(self):
        with open(self.mutation.path, encoding="utf-8") as f:
            self.original = f.read()
        lines = self.original.splitlines(keepends=True)
        if lines[self.mutation.index] != self.mutation.old:
            raise RuntimeError(f"{self.mutation.where()} changed while running")
        lines[self.mutation.index] = self.mutation.new
        self.write("".join(lines))
        return self

    def __exit__(self, *exc):
        self.write(self.original)
        return False

    def write(self, text):
        with open(self.mutation.path, "w", encoding="utf-8") as f:
            f.write(text)


def targets_of(folder, build, scripts):
    library = "qv_" + folder.replace("/", "")
    tests = folder.replace("/", "_") + "_tests"
    listed = subprocess.run(["ninja", "-C", build, "-t", "targets", "all"], capture_output=True, text=True).stdout
    names = {line.split(":")[0] for line in listed.splitlines()}
    targets = [t for t in (library, tests) if t in names]
    if scripts:
        targets.append("qvrun")
    return targets


def source_folders(folder):
    """The folder, or its subfolders that hold .cpp files when it holds none itself."""
    def has_sources(path):
        return any(f.endswith(".cpp") for f in os.listdir(path))
    if has_sources(folder):
        return [folder]
    return sorted(p for p in (os.path.join(folder, d) for d in os.listdir(folder))
                  if os.path.isdir(p) and has_sources(p))


# The message of a test program's listing run (gtest_discover_tests, part of
# its build) that failed: a fault met before any test ran.
LISTING_FAILED = "Error running test executable"
LISTING_TIMED_OUT = "Process terminated due to timeout"


def build(args, targets):
    """(ok, log, outcome): outcome is None when the build is done or failed to
    compile, 'fail' or 'timeout' when a built test program crashed or hung
    while listing its tests."""
    r = subprocess.run(["ninja", "-C", args.build, f"-j{args.jobs}"] + targets, capture_output=True, text=True)
    out = r.stdout + r.stderr
    outcome = None
    if r.returncode != 0 and LISTING_FAILED in out:
        outcome = "timeout" if LISTING_TIMED_OUT in out else "fail"
    return r.returncode == 0, r.stdout[-2000:] + r.stderr[-2000:], outcome


def end_group(process):
    try:
        os.killpg(process.pid, signal.SIGKILL)
    except ProcessLookupError:
        pass


def run_tests(args, labels):
    """'pass', 'fail' or 'timeout'."""
    env = dict(os.environ, TZ="UTC", LC_ALL="C")
    command = ["ctest", "--label-regex", "^(" + "|".join(labels) + ")$", f"-j{args.jobs}", "--timeout", str(args.timeout),
               "--stop-on-failure"]
    # ctest ends a test past its own limit; the whole run has one too, and
    # past it ctest and every test it started are ended as a group, so no
    # test of a planted endless loop runs on after the mutation.
    with subprocess.Popen(command, cwd=args.build, env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                          text=True, start_new_session=True) as p:
        try:
            out, _ = p.communicate(timeout=args.timeout * 4 + 60)
        except subprocess.TimeoutExpired:
            end_group(p)
            p.communicate()
            return "timeout"
        except BaseException:
            end_group(p)
            raise
    if p.returncode == 0:
        return "pass"
    return "timeout" if "(Timeout)" in out else "fail"


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0],
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("folder", help="a source folder: runtime, host, host/base, graphics, ...")
    parser.add_argument("-n", "--count", type=int, default=20, help="mutations to plant, a random sample (default 20; 0: all)")
    parser.add_argument("--seed", type=int, default=1, help="seed of the sample (default 1)")
    parser.add_argument("--files", default="*.cpp", help="file name pattern within the folder (default *.cpp)")
    parser.add_argument("-j", "--jobs", type=int, default=3, help="parallel jobs of ninja and ctest (default 3)")
    parser.add_argument("--build", default="build", help="the configured build directory (default build)")
    parser.add_argument("--timeout", type=int, default=120, help="seconds per test (default 120)")
    parser.add_argument("--scripts", action="store_true", help="run the script tests too (always for runtime)")
    parser.add_argument("--labels", default="", help="more test labels to run, comma-separated (tests of this "
                        "folder's code that live under another folder's label)")
    parser.add_argument("--list", action="store_true", help="list the sampled mutations and plant none")
    parser.add_argument("--with-equivalent", action="store_true", help="plant the recorded equivalent "
                        "mutations too")
    parser.add_argument("--no-baseline", action="store_true", help="skip the run of the unchanged tests")
    args = parser.parse_args()

    folder = args.folder.strip("/")
    if not os.path.isdir(folder):
        sys.exit(f"mutate: no folder {folder} here; run from the repository root")
    folders = source_folders(folder)
    files = sorted(os.path.join(d, f) for d in folders for f in os.listdir(d)
                   if f.endswith(".cpp") and fnmatch.fnmatch(f, args.files))
    candidates = [m for path in files for m in file_mutations(path)]
    equivalents_file, equivalents = read_equivalents(folder)
    present = {key for m in candidates for key in keys_of(m)}
    stale = {key for key in equivalents if key[0] in files} - present
    for key in sorted(stale, key=shown_key):
        print(f"mutate: {equivalents_file} lists a mutation no line has any more: {shown_key(key)}",
              file=sys.stderr)
    known = [m for m in candidates if keys_of(m) & equivalents.keys()]
    if not args.with_equivalent:
        candidates = [m for m in candidates if not keys_of(m) & equivalents.keys()]
    sample = candidates if args.count <= 0 or args.count >= len(candidates) else \
        random.Random(args.seed).sample(candidates, args.count)
    sample.sort(key=lambda m: (m.path, m.index))
    print(f"{len(candidates)} possible mutations in {len(files)} files of {folder}/; planting {len(sample)}"
          + (f" ({len(known)} recorded as equivalent left out)" if known and not args.with_equivalent else ""))
    if args.list:
        for m in sample:
            print(f"{m.where()}\t{m.kind}\t{m.shown()}")
        return 0

    scripts = args.scripts or folder == "runtime"
    extra = sorted(set(ALSO_TESTED_BY.get(folder, [])) | {label for label in args.labels.split(",") if label})
    # What a fault in each source folder rebuilds and runs: its own library
    # and tests, and the named folder's.
    checks = {}
    for d in folders:
        names = [d] if d == folder else [d, folder]
        labels = [n.replace("/", "_") for n in names] + (["script"] if scripts else []) + extra
        targets = [t for n in names for t in targets_of(n, args.build, False)] + \
            (["qvrun"] if scripts else []) + [label + "_tests" for label in extra]
        checks[d] = (targets, labels)
    every_target = sorted({t for targets, _ in checks.values() for t in targets})
    every_label = sorted({label for _, labels in checks.values() for label in labels})
    if not every_target:
        sys.exit(f"mutate: {args.build} has no target for {folder}/")
    # SIGTERM ends the run the way Ctrl+C does, through the restoring blocks
    # (SIGINT too, even when the run was started with it ignored).
    signal.signal(signal.SIGTERM, interrupt)
    signal.signal(signal.SIGINT, interrupt)

    if not args.no_baseline:
        ok, log, _ = build(args, every_target)
        if not ok:
            sys.exit("mutate: the unchanged sources do not build:\n" + log)
        if run_tests(args, every_label) != "pass":
            sys.exit("mutate: the unchanged tests fail; fix them first")

    results = {"killed": [], "survived": [], "timeout": [], "not built": []}
    started = time.time()
    try:
        for k, m in enumerate(sample, 1):
            targets, labels = checks[os.path.dirname(m.path)]
            with Plant(m):
                ok, _, listing = build(args, targets)
                result = run_tests(args, labels) if ok else listing
                outcome = "not built" if result is None else \
                    {"pass": "survived", "fail": "killed", "timeout": "timeout"}[result]
            results[outcome].append(m)
            print(f"[{k}/{len(sample)}] {outcome:9} {m.where()}\t{m.kind}\t{m.shown()}", flush=True)
    except KeyboardInterrupt:
        print("\nmutate: interrupted; the file is restored", file=sys.stderr)
    finally:
        # The objects of the last mutation are still in the build.
        build(args, every_target)

    built = len(results["killed"]) + len(results["survived"]) + len(results["timeout"])
    print(f"\n{folder}/: {len(results['survived'])} survived of {built} built "
          f"({len(results['killed'])} killed, {len(results['timeout'])} timed out, "
          f"{len(results['not built'])} did not build) in {int(time.time() - started)} s")
    for m in results["survived"]:
        print(f"\nsurvivor {m.where()} ({m.kind})\n{m.diff()}", end="")
    return 1 if results["survived"] else 0


if __name__ == "__main__":
    sys.exit(main())
