#!/usr/bin/env python3
"""The version the manual's page names, wherever it stands between
`<!-- version -->` and `<!-- /version -->`. The release files' copies of
the page are given the build's version when they are packaged, so that a
new version needs no edit of the page.

    version.py VERSION FILE...    names VERSION in each FILE
"""

import re
import sys

MARKED = re.compile(r"<!-- version -->[^<]*<!-- /version -->")


def with_version(text, version):
    return MARKED.sub(f"<!-- version -->{version}<!-- /version -->", text)


def main(arguments):
    if len(arguments) < 2:
        sys.exit(__doc__.strip())
    version, files = arguments[0], arguments[1:]
    pages = {}
    for path in files:
        try:
            with open(path, encoding="utf-8") as page:
                pages[path] = page.read()
        except OSError as error:
            sys.exit(f"version.py: cannot read {path}: {error.strerror}")
        if not MARKED.search(pages[path]):
            sys.exit(f"version.py: {path} has no <!-- version --> marks")
    # Each file written only once all have been read and found marked.
    for path, text in pages.items():
        with open(path, "w", encoding="utf-8") as page:
            page.write(with_version(text, version))


if __name__ == "__main__":
    main(sys.argv[1:])
