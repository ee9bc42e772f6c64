#!/usr/bin/python3
"""Writes test tables with the independent python3-dbf module, for the engine's tests to read.
Usage: write_with_python_dbf.py fp|vfp TABLE.dbf"""
import datetime
import decimal
import sys

import dbf


def main():
    kind, path = sys.argv[1], sys.argv[2]
    if kind == 'fp':
        table = dbf.Table(path, 'NAME C(10); AMT N(10,2); D D; L L; NOTES M',
                          dbf_type='fp', codepage='cp1252')
        table.open(dbf.READ_WRITE)
        for i in range(1, 31):
            table.append(('n%d' % i, i * 1.25 - 10, datetime.date(2000 + i, i % 12 + 1, i % 28 + 1),
                          i % 2 == 0, ('memo ' * i + '\u00f1|\\\t\r\n') if i % 4 else ''))
    else:
        table = dbf.Table(path, 'NAME C(10); Q I; B B; Y Y; T T; NOTES M',
                          dbf_type='vfp', codepage='cp1252')
        table.open(dbf.READ_WRITE)
        for i in range(1, 31):
            table.append(('v%d' % i, -i * 1000, i * 1.0, decimal.Decimal('%d.25' % i),
                          datetime.datetime(2024, 2, i % 28 + 1, 13, 45, i % 60), 'x' * (i * 40)))
    for i, record in enumerate(table):
        if i % 7 == 3:
            dbf.delete(record)
    table.close()


main()
