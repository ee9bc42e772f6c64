#!/usr/bin/python3
"""Prints a table as read by the independent python3-dbf module, in the canonical line form of
the engine's dump (every byte from 0x80 written \\xHH), so the engine's tests can compare the
two readings line by line.  Usage: read_with_python_dbf.py TABLE.dbf"""
import sys

import dbf


def escape(text):
    out = []
    for b in text.encode('cp1252'):
        c = chr(b)
        if c == '\\':
            out.append('\\\\')
        elif c == '|':
            out.append('\\|')
        elif c == '\t':
            out.append('\\t')
        elif c == '\n':
            out.append('\\n')
        elif c == '\r':
            out.append('\\r')
        elif b < 0x20 or b >= 0x7F:
            out.append('\\x%02X' % b)
        else:
            out.append(c)
    return ''.join(out)


def show(kind, decimals, value):
    if value is dbf.Null:
        return '.NULL.'
    if kind in 'CV':
        return '.NULL.' if value is None else escape(value.rstrip(' '))
    if kind in 'MGPW':
        return escape(value or '')
    if kind in 'NFBY':
        if value is None:
            value = 0
        return '%.*f' % (decimals, value)
    if kind == 'I':
        return str(value or 0)
    if kind == 'D':
        return '' if value is None else value.strftime('%Y%m%d')
    if kind == 'L':
        return 'T' if value is True else 'F'
    if kind == 'T':
        return '' if value is None else value.strftime('%Y%m%d%H%M%S')
    raise SystemExit('unexpected field type ' + kind)


def main():
    table = dbf.Table(sys.argv[1])
    table.open(dbf.READ_ONLY)
    fields = []
    header = ['#recno', 'flag']
    for name in table.field_names:
        info = table.field_info(name)
        kind = chr(info[0])
        decimals = 4 if kind == 'Y' else info[2]
        fields.append((name, kind, decimals))
        header.append('%s:%s:%d:%d' % (name.upper(), kind, info[1], info[2]))
    print('|'.join(header))
    for recno, record in enumerate(table, 1):
        line = [str(recno), '*' if dbf.is_deleted(record) else ' ']
        for name, kind, decimals in fields:
            line.append(show(kind, decimals, record[name]))
        print('|'.join(line))
    table.close()


main()
