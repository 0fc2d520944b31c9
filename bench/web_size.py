#!/usr/bin/env python3
"""Prints the size of every file the browser page loads, raw and gzip-compressed (level 9, as a static host
compresses them), and the totals: what a player downloads the first time. Usage: bench/web_size.py [SITE]; SITE is
the folder scripts/web builds (build-web/site) or one written by scripts/web --dist."""
import gzip
import sys
from pathlib import Path


def kib(size: int) -> str:
    return f"{size / 1024:,.1f} KiB"


def main() -> int:
    site = Path(sys.argv[1] if len(sys.argv) > 1 else Path(__file__).resolve().parent.parent / "build-web" / "site")
    files = sorted(path for path in site.rglob("*") if path.is_file())
    if not files:
        print(f"web_size: no files in {site}; build the page first with scripts/web --dist DIR", file=sys.stderr)
        return 1
    rows = []
    for path in files:
        data = path.read_bytes()
        rows.append((str(path.relative_to(site)), len(data), len(gzip.compress(data, compresslevel=9, mtime=0))))
    rows.append(("total", sum(row[1] for row in rows), sum(row[2] for row in rows)))
    width = max(len(row[0]) for row in rows)
    print(f"{'file':<{width}}  {'raw':>12}  {'gzip':>12}")
    for name, raw, packed in rows:
        print(f"{name:<{width}}  {kib(raw):>12}  {kib(packed):>12}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
