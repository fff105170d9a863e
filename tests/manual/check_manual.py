#!/usr/bin/env python3
"""Checks the user manual as a reader meets it:

    check_manual.py MANUAL-FOLDER [--readme README.md]

- every link and image of index.html resolves offline: each file exists,
  each #fragment names an element of its page, nothing is fetched from
  elsewhere; every image has a text for those who cannot see it;
- every figure and every figure's numbers in the folder are shown or linked;
- with --readme, every table the manual shares with the README gives the
  same numbers: a manual table marked data-readme="FIRST | SECOND" mirrors
  the README table whose header starts with those cells; each of its rows
  (keyed by its first cell, or data-readme-key) must be a row of that
  table, with the same numbers in each column both have, and every row of
  that table must be in the manual.

Prints PASS or FAIL for each check; exits 1 if any failed. Plain Python.
"""

import argparse
import os
import re
import sys
from html.parser import HTMLParser
from urllib.parse import unquote, urlsplit

NUMBER = re.compile(r"[-+\u2212]?\d+(?:\.\d+)?")


class Page(HTMLParser):
    """What the checks need of a page: its ids, links, images and tables."""

    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.ids, self.links, self.images, self.tables = set(), [], [], []
        self._cell = None

    def handle_starttag(self, tag, attributes):
        a = dict(attributes)
        if "id" in a:
            self.ids.add(a["id"])
        if tag == "a" and "href" in a:
            self.links.append(a["href"])
        if tag in ("img", "link", "script", "source", "iframe") and ("src" in a or "href" in a):
            self.links.append(a.get("src") or a.get("href"))
        if "srcset" in a:  # "URL [size], URL [size]"
            self.links += [choice.split()[0] for choice in a["srcset"].split(",") if choice.strip()]
        if tag == "img":
            self.images.append(a)
        if tag == "table":
            self.tables.append({"readme": a.get("data-readme"), "header": [], "rows": []})
        if tag == "tr" and self.tables:
            self.tables[-1]["rows"].append({"key": a.get("data-readme-key"), "cells": []})
        if tag in ("td", "th") and self.tables:
            self._cell = []

    def handle_endtag(self, tag):
        if tag in ("td", "th") and self._cell is not None and self.tables:
            text = " ".join("".join(self._cell).split())
            self.tables[-1]["rows"][-1]["cells"].append(text)
            self._cell = None

    def handle_data(self, data):
        if self._cell is not None:
            self._cell.append(data)


def read_page(path):
    page = Page()
    with open(path, encoding="utf-8") as file:
        page.feed(file.read())
    for table in page.tables:  # the first row is the header
        if table["rows"]:
            table["header"] = [h.lower() for h in table["rows"].pop(0)["cells"]]
    return page


def readme_tables(path):
    """The README's Markdown tables: header cells and rows of cells."""
    # Tables inside list items are indented.
    tables, lines = [], [line.strip() for line in open(path, encoding="utf-8").read().splitlines()]
    i = 0
    while i < len(lines):
        if lines[i].startswith("|") and i + 1 < len(lines) and re.match(r"^\|[-| :]+\|$", lines[i + 1]):
            def cells(line):
                return [c.strip().replace("`", "").replace("**", "") for c in line.strip().strip("|").split("|")]
            header, rows = [c.lower() for c in cells(lines[i])], []
            i += 2
            while i < len(lines) and lines[i].startswith("|"):
                rows.append(cells(lines[i]))
                i += 1
            tables.append((header, rows))
        else:
            i += 1
    return tables


def numbers(text):
    return [float(n.replace("\u2212", "-")) for n in NUMBER.findall(text)]


def check_links(folder, page_path, page, report):
    broken = []
    for link in page.links:
        parts = urlsplit(link)
        if parts.scheme or parts.netloc:
            broken.append(f"{link}: not part of the manual (it must read offline)")
            continue
        target = os.path.normpath(os.path.join(os.path.dirname(page_path), unquote(parts.path))) \
            if parts.path else page_path
        if not os.path.isfile(target):
            broken.append(f"{link}: no such file")
        elif parts.fragment:
            ids = page.ids if target == page_path else read_page(target).ids if target.endswith(".html") else None
            if ids is not None and parts.fragment not in ids:
                broken.append(f"{link}: no element with that id")
    report("every link and image resolves offline", broken)
    report("every image says what it shows (alt)",
           [image.get("src", "?") for image in page.images if not image.get("alt", "").strip()])
    figures = os.path.join(folder, "figures")
    used = {os.path.normpath(os.path.join(folder, unquote(urlsplit(link).path))) for link in page.links}
    unshown = sorted(name for name in os.listdir(figures) if os.path.join(figures, name) not in used) \
        if os.path.isdir(figures) else ["no figures folder"]
    report("every figure and its numbers are in the manual", unshown)


def check_readme_numbers(page, readme, report):
    tables = readme_tables(readme)
    mirrored = [t for t in page.tables if t["readme"]]
    problems = []
    for table in mirrored:
        start = [c.strip().lower() for c in table["readme"].split("|")]
        found = [t for t in tables if t[0][:len(start)] == start]
        if len(found) != 1:
            problems.append(f"'{table['readme']}': {len(found)} README tables start so, not one")
            continue
        header, rows = found[0]
        by_key = {row[0]: row for row in rows}
        shared = [(i, header.index(h)) for i, h in enumerate(table["header"]) if h in header]
        if not shared:
            problems.append(f"'{table['readme']}': no column named as in the README")
        seen = set()
        for row in table["rows"]:
            key = row["key"] or row["cells"][0]
            seen.add(key)
            if key not in by_key:
                problems.append(f"'{table['readme']}': the README has no row '{key}'")
                continue
            for mine, theirs in shared:
                a, b = row["cells"][mine], by_key[key][theirs]
                if numbers(a) != numbers(b):
                    problems.append(f"'{key}', {table['header'][mine]}: the manual says '{a}', the README '{b}'")
        problems += [f"'{table['readme']}': the manual lacks the README's row '{k}'" for k in by_key if k not in seen]
    if not mirrored:
        problems.append("no table of the manual is marked as mirroring the README")
    report(f"the {len(mirrored)} tables shared with the README give its numbers", problems)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("manual")
    parser.add_argument("--readme")
    options = parser.parse_args()
    options.manual = os.path.normpath(options.manual)
    page_path = os.path.join(options.manual, "index.html")
    if not os.path.isfile(page_path):
        print(f"FAIL: no manual at {page_path}")
        return 1
    failed = []

    def report(what, problems):
        print(("FAIL: " if problems else "PASS: ") + what)
        for problem in problems[:20]:
            print("    " + problem)
        if problems:
            failed.append(what)

    page = read_page(page_path)
    check_links(options.manual, page_path, page, report)
    if options.readme:
        check_readme_numbers(page, options.readme, report)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
