#!/usr/bin/env python3
"""The single-thread program's WebAssembly, taken out of its script: its
memory must not be shared, or it would not start where shared memory is
missing, and it must hold no atomic instruction, which an object of the
threaded build brings in (each atomic store a locked exchange in the
browser).

Usage: single_thread_module.py PROGRAM.js WASM-DIS
"""

import base64
import re
import subprocess
import sys
import tempfile


def main(script, disassembler):
    with open(script) as file:
        embedded = re.search(r"data:application/octet-stream;base64,([A-Za-z0-9+/=]+)", file.read())
    if not embedded:
        sys.exit("%s holds no embedded WebAssembly" % script)
    with tempfile.NamedTemporaryFile(suffix=".wasm") as module:
        module.write(base64.b64decode(embedded.group(1)))
        module.flush()
        text = subprocess.run([disassembler, module.name], check=True, capture_output=True, text=True).stdout
    memories = re.findall(r"^ *\((?:import .*)?\(?memory [^\n]*", text, re.MULTILINE)
    shared = [memory for memory in memories if "shared" in memory]
    atomics = sorted(set(re.findall(r"\b[if](?:32|64)\.atomic\.[\w.]+|\bmemory\.atomic\.\w+|\batomic\.fence\b", text)))
    if not memories:
        sys.exit("no memory found in the disassembly of %s" % script)
    if shared or atomics:
        sys.exit("%s: shared memory %s, atomic instructions %s" % (script, shared, atomics))
    print("%s: %s, no atomic instruction" % (script, memories[0].strip()))


if __name__ == "__main__":
    main(*sys.argv[1:])
