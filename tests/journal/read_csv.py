#!/usr/bin/env python3
"""Reads the CSV files named on the command line as a spreadsheet would and
prints them as one JSON list: per file, its rows; per row, its cells, each a
number when the whole text is one, "date YYYY-MM-DD" when it is an ISO date,
else the text itself."""

import csv
import datetime
import json
import re
import sys


def cell(text):
    if re.fullmatch(r"\d{4}-\d{2}-\d{2}", text):
        return "date " + datetime.date.fromisoformat(text).isoformat()
    try:
        return float(text)
    except ValueError:
        return text


tables = []
for name in sys.argv[1:]:
    with open(name, encoding="utf-8-sig", newline="") as file:
        tables.append([[cell(text) for text in row] for row in csv.reader(file, strict=True)])
json.dump(tables, sys.stdout, ensure_ascii=False)
