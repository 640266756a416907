#!/usr/bin/env python3
"""Every file of FILES is its original from ORIGINALS, or its result (each byte moved by
SHIFT): with "result", only its result counts, as after "完成"."""
import os
import sys

originals, files, shift, wanted = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4]
table = bytes((b + shift) % 256 for b in range(256))
bad = []
count = 0
for root, _, names in os.walk(originals):
    for name in names:
        original_path = os.path.join(root, name)
        path = os.path.join(files, os.path.relpath(original_path, originals))
        count += 1
        with open(original_path, "rb") as f:
            original = f.read()
        try:
            with open(path, "rb") as f:
                now = f.read()
        except OSError as error:
            bad.append(f"{path}: {error}")
            continue
        result = original.translate(table)
        if now == result or (wanted == "either" and now == original):
            continue
        same = sum(1 for a, b in zip(now, result) if a == b)
        bad.append(f"{path}: neither (length {len(now)} of {len(original)}, {same} bytes as in the result)"
                   if wanted == "either" or now != original else f"{path}: still the original")
for line in bad:
    print("  " + line)
print(f"  {count - len(bad)} of {count} files {'flipped' if wanted == 'result' else 'whole'}")
sys.exit(1 if bad else 0)
