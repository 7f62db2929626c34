#!/usr/bin/env python3
"""Runs every example of the documents that shows a command and its output,
and compares what the program prints with what the document says.

An example is a ```text block of Markdown, or a .nf/.fi block of the manual
page, whose first line is `$ corvane ...`. Each line starting with `$ ` is a
command, the lines after it up to the next command its output (standard
output and standard error together). A command is `corvane` with its
arguments, run as the program given here, or `cat FILE`, which shows a file
the commands before it wrote. Each example runs in an empty scratch folder
of its own, which is also HOME, so no example reads or writes the user's
files. Dates and times are the only text that may differ.

usage: doc_examples.py PROGRAM SCRATCH_DIR DOCUMENT...
"""

import os
import re
import shlex
import shutil
import subprocess
import sys
from dataclasses import dataclass, field

PROMPT = "$ "


@dataclass
class Command:
    words: list
    expected: list = field(default_factory=list)


@dataclass
class Example:
    document: str
    line: int
    commands: list


def markdown_blocks(text):
    """(first line number, lines) of each ```text block, unindented."""
    lines = text.split("\n")
    i = 0
    while i < len(lines):
        opening = re.fullmatch(r"( *)```text", lines[i])
        if opening is None:
            i += 1
            continue
        indent = len(opening.group(1))
        start = i + 1
        i = start
        while i < len(lines) and lines[i].strip() != "```":
            i += 1
        yield start + 1, [line[indent:] for line in lines[start:i]]
        i += 1


ROFF_ESCAPES = [("\\-", "-"), ("\\(+-", "\u00b1"), ("\\&", ""), ("\\e", "\\")]


def unroff(line):
    for escape, text in ROFF_ESCAPES:
        line = line.replace(escape, text)
    return line


def roff_blocks(text):
    """(first line number, lines) of each .nf/.fi block, escapes undone."""
    lines = text.split("\n")
    i = 0
    while i < len(lines):
        if lines[i] != ".nf":
            i += 1
            continue
        start = i + 1
        i = start
        while i < len(lines) and lines[i] != ".fi":
            i += 1
        yield start + 1, [unroff(line) for line in lines[start:i]]
        i += 1


def examples(path):
    with open(path, encoding="utf-8") as document:
        text = document.read()
    blocks = roff_blocks(text) if re.search(r"\.[1-9]$", path) else markdown_blocks(text)
    for line, block in blocks:
        if not block or not block[0].startswith(PROMPT + "corvane"):
            continue
        commands = []
        for text_line in block:
            if text_line.startswith(PROMPT):
                commands.append(Command(shlex.split(text_line[len(PROMPT):])))
            else:
                commands[-1].expected.append(text_line)
        yield Example(path, line, commands)


# As the C locale writes them, which the examples run in.
DATE = re.compile(r"\b\d\d/\d\d/\d\d\b")
TIME = re.compile(r"\b\d\d:\d\d:\d\d\b")


def steady(lines):
    return [TIME.sub("<time>", DATE.sub("<date>", line)) for line in lines]


def run(command, program, folder):
    name, args = command.words[0], command.words[1:]
    if name == "cat" and len(args) == 1:
        with open(os.path.join(folder, args[0]), encoding="utf-8", newline="") as shown:
            # The results file ends its lines in CR LF, which no document shows.
            return shown.read().replace("\r\n", "\n")
    if name != "corvane":
        raise ValueError(f"only corvane and cat FILE may run, not {name}")
    environment = {
        "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
        "HOME": folder,
        "LC_ALL": "C.UTF-8",
        "QT_QPA_PLATFORM": "offscreen",
    }
    for passed in ("ASAN_OPTIONS", "UBSAN_OPTIONS", "TSAN_OPTIONS"):
        if passed in os.environ:
            environment[passed] = os.environ[passed]
    finished = subprocess.run([program, *args], cwd=folder, env=environment,
                              stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                              stderr=subprocess.STDOUT, timeout=120, check=False)
    return finished.stdout.decode("utf-8", errors="replace")


def check(example, program, folder):
    """The differences between the example and the program, as text."""
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    problems = []
    for command in example.commands:
        printed = run(command, program, folder)
        actual = printed[:-1].split("\n") if printed.endswith("\n") else printed.split("\n")
        if printed == "":
            actual = []
        expected = command.expected
        while expected and expected[-1] == "":
            expected = expected[:-1]
        if steady(actual) != steady(expected):
            shown = " ".join(command.words)
            problems.append(f"{example.document}:{example.line}: $ {shown}\n"
                            "  the document says:\n"
                            + "".join(f"    {line}\n" for line in expected)
                            + "  the program prints:\n"
                            + "".join(f"    {line}\n" for line in actual))
    return problems


def main(argv):
    if len(argv) < 4:
        print(__doc__, file=sys.stderr)
        return 2
    program, scratch, documents = os.path.abspath(argv[1]), os.path.abspath(argv[2]), argv[3:]
    problems = []
    for document in documents:
        found = list(examples(document))
        if not found:
            problems.append(f"{document}: no example of a command with its output")
        for number, example in enumerate(found, 1):
            folder = os.path.join(scratch, f"{os.path.basename(document)}-{number}")
            problems.extend(check(example, program, folder))
            print(f"{document}:{example.line}: {len(example.commands)} command(s) run")
    for problem in problems:
        print(problem, file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
