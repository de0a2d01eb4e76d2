#!/usr/bin/env python3
"""The layering check passes a tree that keeps the layers and names every
include that breaks them: upwards, or from window-free code into window code."""

import os
import subprocess
import sys
import tempfile

CHECK = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "check-layering")


def tree(files):
    root = tempfile.mkdtemp(prefix="layering-")
    for path, text in files.items():
        full = os.path.join(root, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w") as f:
            f.write(text)
    return root


def run(root):
    done = subprocess.run([sys.executable, CHECK, "--root", root], capture_output=True, text=True)
    return done.returncode, done.stdout


CLEAN = {
    "platform/file_io.h": "#pragma once\n",
    "platform/ui/mdi_frame.h": '#include "platform/file_io.h"\n',
    "receiver/link.h": '#include "platform/file_io.h"\n',
    "receiver/link.cpp": '#include "link.h"\n#include <vector>\n#include "generated.h"\n',
    "receiver/ui/dialog.cpp": '#include "receiver/link.h"\n#include "platform/ui/mdi_frame.h"\n',
    "receiver/tests/link_test.cpp": '#include "polar/decoder.h"\n#include "receiver/ui/dialog.cpp"\n',
    "polar/decoder.h": '#include "receiver/link.h"\n',
}

CASES = [
    ("upward include", {"platform/file_io.cpp": '#include "receiver/link.h"\n'},
     "platform/file_io.cpp:1: includes receiver/link.h: platform may not depend on receiver"),
    ("sideways include", {"receiver/more.cpp": '\n#include "../polar/decoder.h"\n'},
     "receiver/more.cpp:2: includes polar/decoder.h: receiver may not depend on polar"),
    ("window code from window-free code", {"receiver/core.cpp": '#include "ui/dialog.cpp"\n'},
     "receiver/core.cpp:1: includes receiver/ui/dialog.cpp: window-free code may not include"),
]


def main():
    failures = []
    status, out = run(tree(CLEAN))
    if status != 0:
        failures.append(f"clean tree: exit {status}\n{out}")
    for name, planted, expected in CASES:
        status, out = run(tree({**CLEAN, **planted}))
        if status != 1 or expected not in out:
            failures.append(f"{name}: exit {status}, output:\n{out}")
    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
