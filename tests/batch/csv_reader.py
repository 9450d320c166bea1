#!/usr/bin/python3
"""Reads the CSV files of a run as a spreadsheet user would.

    csv_reader.py SEP FILE...            every file read with the csv module:
                                         every row must have the header's length
    csv_reader.py SEP FILE --column NAME the values of column NAME, one a line
                                         ("" for an empty field)
    csv_reader.py SEP FILE --pandas      read_csv: rows, then the column names

Prints "FILE: ROWS rows of FIELDS fields" per file; exits 1 at the first row
whose length differs from the header's (with the line number and both
lengths). SEP is the field separator ("," or ";").
"""
import csv
import sys


def rows_of(path, sep):
    with open(path, newline="", encoding="utf-8") as f:
        return list(csv.reader(f, delimiter=sep))


def main(argv):
    sep = argv[1]
    if len(argv) == 5 and argv[3] == "--column":
        rows = rows_of(argv[2], sep)
        k = rows[0].index(argv[4])
        for row in rows[1:]:
            print(row[k])
        return 0
    if len(argv) == 4 and argv[3] == "--pandas":
        import pandas
        table = pandas.read_csv(argv[2], sep=sep)
        print(len(table))
        print("\n".join(str(c) for c in table.columns))
        return 0
    for path in argv[2:]:
        rows = rows_of(path, sep)
        header = len(rows[0])
        for line, row in enumerate(rows[1:], start=2):
            if len(row) != header:
                print(f"{path}:{line}: {len(row)} fields, the header has {header}")
                return 1
        print(f"{path}: {len(rows) - 1} rows of {header} fields")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
