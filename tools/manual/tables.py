"""The numbers behind each figure, as CSV files beside it: written with a
fixed number of decimals, and compared within a tolerance stated by the
figure that owns them."""

import csv
import io


class Table:
    """Named columns of rows; a column of text, or of numbers written with
    its own number of decimals."""

    def __init__(self, columns, rows, decimals):
        self.columns = list(columns)
        self.rows = [list(row) for row in rows]
        self.decimals = decimals  # column name -> decimals; columns not named hold text

    def column(self, name):
        index = self.columns.index(name)
        return [row[index] for row in self.rows]

    def where(self, **equal):
        """The rows whose named text columns hold the given values."""
        indexes = {self.columns.index(name): value for name, value in equal.items()}
        return [row for row in self.rows if all(row[i] == value for i, value in indexes.items())]

    def csv_text(self):
        out = io.StringIO()
        writer = csv.writer(out, lineterminator="\n")
        writer.writerow(self.columns)
        for row in self.rows:
            writer.writerow(self._formatted(name, value) for name, value in zip(self.columns, row))
        return out.getvalue()

    def _formatted(self, name, value):
        if name not in self.decimals:
            return value
        text = f"{value:.{self.decimals[name]}f}"
        return "0" + text[2:] if text.startswith("-0") and float(text) == 0 else text


def parse_table(text):
    """A table from CSV text; a column all of whose values are numbers holds
    numbers."""
    lines = list(csv.reader(io.StringIO(text)))
    columns, rows = lines[0], lines[1:]

    def is_number(value):
        try:
            float(value)
            return True
        except ValueError:
            return False

    numeric = {i for i in range(len(columns)) if rows and all(is_number(row[i]) for row in rows)}
    return Table(columns, [[float(v) if i in numeric else v for i, v in enumerate(row)] for row in rows],
                 {columns[i]: 0 for i in numeric})


def read_table(path):
    with open(path, newline="") as file:
        return parse_table(file.read())


def differences(expected, actual, tolerance):
    """What differs between two tables beyond the tolerance: a number, or
    column name -> number with "*" for the columns not named (else 0)."""
    if expected.columns != actual.columns:
        return [f"columns {actual.columns}, expected {expected.columns}"]
    if len(expected.rows) != len(actual.rows):
        return [f"{len(actual.rows)} rows, expected {len(expected.rows)}"]
    found = []
    for number, (want, got) in enumerate(zip(expected.rows, actual.rows), start=2):
        for name, a, b in zip(expected.columns, want, got):
            allowed = tolerance.get(name, tolerance.get("*", 0)) if isinstance(tolerance, dict) else tolerance
            if isinstance(a, str) or isinstance(b, str):
                same = str(a) == str(b)
            else:
                same = abs(a - b) <= allowed + 1e-9
            if not same:
                found.append(f"line {number}, {name}: {b}, expected {a} (tolerance {allowed})")
    return found


def describe(tolerance):
    if not isinstance(tolerance, dict):
        return f"{tolerance:g}"
    named = [f"{name} {value:g}" for name, value in tolerance.items() if name != "*"]
    return ", ".join(named + ([f"the rest {tolerance['*']:g}"] if "*" in tolerance else ["the rest exactly"]))
