"""Reads and writes property lists with Python's own plistlib, so the tests see the login
window's files as a program other than ours reads them.

    plist_io.py read OUTPUT FILE...     one line per FILE: its contents as JSON, or "missing"
    plist_io.py write OUTPUT FILE JSON  FILE becomes the XML property list of JSON
"""
import json
import plistlib
import sys


def main(argv):
    command, output = argv[1], argv[2]
    with open(output, "w", encoding="utf-8") as out:
        if command == "read":
            for path in argv[3:]:
                try:
                    with open(path, "rb") as f:
                        value = plistlib.load(f)
                except FileNotFoundError:
                    out.write("missing\n")
                    continue
                out.write(json.dumps(value, sort_keys=True) + "\n")
        elif command == "write":
            with open(argv[3], "wb") as f:
                plistlib.dump(json.loads(argv[4]), f, fmt=plistlib.FMT_XML)
            out.write("written\n")
        else:
            return 2
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
