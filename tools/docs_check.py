#!/usr/bin/env python3
"""Runs every script example of the guide (docs/*.md) and compares what it
printed with the output shown under it, as the script tests do.

A fence ```qv holds a loose script, run with build/bin/qvrun; a fence
```qv-app holds the start-up script of an app, run by build/bin/quorvin
without a window (/w nowindow /o console) for at most QUORVIN_MAX_FRAMES
passes (default 5). Words after the mark set the app's manifest and run:
uses=ui,box2d (the manifest's "uses:" line), frames=N. Each is followed by a
fence ```output with the expected text: standard output and error together,
then "[exit N]" when the program's exit code is not 0. A fence
```qv file=NAME (or ```qv-app file=NAME) is no example: it is written as
NAME beside the next example's script (in the app's folder for an app).
args=A,B on a loose script passes those options to qvrun before the file.
copy=PATH[:NAME] on an example copies the project's file PATH beside its
script first, as NAME (default: its own name). The run's temporary folder
reads "FOLDER" in the output, so shown paths stay the same.

    python3 tools/docs_check.py BUILD_BIN_FOLDER [FILE.md ...]
exits 1 when an example differs, naming its file and line.
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

FENCE = re.compile(r"^```(\S*)(.*)$")


def blocks(path):
    """(line, mark, words, text) of every fenced block of the file."""
    found = []
    with open(path, encoding="utf-8") as f:
        lines = f.read().split("\n")
    i = 0
    while i < len(lines):
        m = FENCE.match(lines[i])
        if not m:
            i += 1
            continue
        start, mark = i + 1, m.group(1)
        words = dict(w.split("=", 1) for w in m.group(2).split() if "=" in w)
        body = []
        i += 1
        while i < len(lines) and not lines[i].startswith("```"):
            body.append(lines[i])
            i += 1
        found.append((start, mark, words, "\n".join(body) + "\n"))
        i += 1
    return found


ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")


def run(command, cwd, env=None):
    done = subprocess.run(command, cwd=cwd, env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                          timeout=60)
    text = done.stdout.decode("utf-8", "replace") + done.stderr.decode("utf-8", "replace")
    if done.returncode != 0:
        text += "[exit %d]\n" % done.returncode
    return text.replace(cwd, "FOLDER")


def write_files(folder, words, extra):
    for name, text in extra:
        with open(os.path.join(folder, name), "w", encoding="utf-8") as f:
            f.write(text)
    if "copy" in words:
        source, _, name = words["copy"].partition(":")
        shutil.copyfile(os.path.join(ROOT, source), os.path.join(folder, name or os.path.basename(source)))


def run_loose(bin_dir, script, words, extra):
    with tempfile.TemporaryDirectory() as folder:
        write_files(folder, words, extra)
        with open(os.path.join(folder, "example.qv"), "w", encoding="utf-8") as f:
            f.write(script)
        options = words["args"].split(",") if "args" in words else []
        return run([os.path.join(bin_dir, "qvrun")] + options + ["example.qv"], folder)


def run_app(bin_dir, script, words, extra):
    with tempfile.TemporaryDirectory() as folder:
        app = os.path.join(folder, "example")
        os.mkdir(app)
        with open(os.path.join(folder, "example.app"), "w", encoding="utf-8") as f:
            f.write("main: main.qv\n")
            if "uses" in words:
                f.write("uses: %s\n" % words["uses"].replace(",", ", "))
        write_files(app, words, extra)
        with open(os.path.join(app, "main.qv"), "w", encoding="utf-8") as f:
            f.write(script)
        env = dict(os.environ, QUORVIN_MAX_FRAMES=words.get("frames", "5"), SDL_AUDIODRIVER="dummy")
        return run([os.path.join(bin_dir, "quorvin"), "/d", folder, "/f", "example.app", "/o", "console",
                    "/w", "nowindow"], folder, env)


def check(bin_dir, path):
    """The number of examples of the file and the list of failures."""
    failures, count, extra = [], 0, []
    found = blocks(path)
    for n, (line, mark, words, text) in enumerate(found):
        if mark not in ("qv", "qv-app"):
            continue
        if "file" in words:
            extra.append((words["file"], text))
            continue
        following = found[n + 1] if n + 1 < len(found) else None
        if not following or following[1] != "output":
            failures.append("%s:%d: a %s example without an ```output block after it" % (path, line, mark))
            extra = []
            continue
        count += 1
        if mark == "qv":
            got = run_loose(bin_dir, text, words, extra)
        else:
            got = run_app(bin_dir, text, words, extra)
        extra = []
        if got != following[3]:
            failures.append("%s:%d: output differs\n--- got\n%s--- expected\n%s" % (path, line, got, following[3]))
    return count, failures


def main():
    if len(sys.argv) < 2:
        print(__doc__)
        return 2
    bin_dir = os.path.abspath(sys.argv[1])
    files = sys.argv[2:]
    if not files:
        docs = os.path.join(ROOT, "docs")
        files = sorted(os.path.join(docs, f) for f in os.listdir(docs) if f.endswith(".md"))
    total, failures = 0, []
    for path in files:
        count, failed = check(bin_dir, path)
        total += count
        failures += failed
    for f in failures:
        print(f)
    print("%d examples, %d differ" % (total, len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
