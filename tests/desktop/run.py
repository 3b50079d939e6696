#!/usr/bin/env python3
"""Runs one desktop journey: run.py JOURNEY (or --list). Needs KALVET_BIN_DIR, the built program
folder; a failing journey leaves its screenshot and output in KALVET_DESKTOP_ARTIFACTS/JOURNEY."""

import os
import sys
import traceback

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import journeys  # noqa: E402
from desktop import Desktop  # noqa: E402


def main():
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    if sys.argv[1] == "--list":
        print("\n".join(journeys.JOURNEYS))
        return 0
    name = sys.argv[1]
    journey = journeys.JOURNEYS.get(name)
    if journey is None:
        print("no journey", name)
        return 2
    bin_dir = os.environ["KALVET_BIN_DIR"]
    artifacts = os.environ.get("KALVET_DESKTOP_ARTIFACTS", os.path.join(os.getcwd(), "desktop-artifacts"))
    desktop = Desktop(name, bin_dir, artifacts, config=getattr(journey, "config", None))
    failed = True
    try:
        desktop.start()
        journey(desktop)
        failed = False
    except Exception:
        traceback.print_exc()
    finally:
        desktop.close(failed)
    print("%s: %s" % (name, "FAILED" if failed else "passed"))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
