#!/usr/bin/env python3
"""Cross-checks our property lists against Python's plistlib.

  plist_tool.py dump FILE    prints the file as plistlib reads it, in a canonical one-line form
  plist_tool.py write FILE   writes the sample of 'write' below with plistlib (binary form)
  plist_tool.py float FILE   writes a one-object binary plist holding the 4-byte real 0.1 (by hand:
                             plistlib writes reals as 8 bytes only)
"""
import datetime
import plistlib
import struct
import sys


def canonical(value):
    if isinstance(value, dict):
        return '{' + ','.join(f'{k}:{canonical(value[k])}' for k in sorted(value)) + '}'
    if isinstance(value, list):
        return '[' + ','.join(canonical(v) for v in value) + ']'
    if isinstance(value, bool):
        return 'true' if value else 'false'
    if isinstance(value, int):
        return f'i{value}'
    if isinstance(value, float):
        return f'r{value!r}'
    if isinstance(value, str):
        return 's' + value.encode('unicode_escape').decode('ascii')
    if isinstance(value, bytes):
        return 'h' + value.hex()
    if isinstance(value, datetime.datetime):
        return 'd' + value.isoformat()
    if isinstance(value, plistlib.UID):
        return f'u{value.data}'
    raise TypeError(type(value))


def main():
    mode, path = sys.argv[1], sys.argv[2]
    if mode == 'dump':
        with open(path, 'rb') as f:
            print(canonical(plistlib.load(f)))
    elif mode == 'write':
        sample = {
            'negative': -42,
            'minimum': -(1 << 63),
            'maximum': (1 << 63) - 1,
            'unsigned': (1 << 64) - 1,
            'wide': 1 << 40,
            'real': -2.5,
            'flag': False,
            'text': 'Gr\u00fc\u00dfe \u20ac',
            'bytes': b'\x00\xff\x10',
            'when': datetime.datetime(1999, 12, 31, 23, 59, 30),
            'uid': plistlib.UID(300),
            'nested': [[1, [2, {'deep': True}]], {}, []],
        }
        with open(path, 'wb') as f:
            plistlib.dump(sample, f, fmt=plistlib.FMT_BINARY, sort_keys=False)
    elif mode == 'float':
        body = b'bplist00' + b'\x22' + struct.pack('>f', 0.1)
        body += bytes([8])  # offset table: one 1-byte offset
        body += bytes(6) + bytes([1, 1]) + struct.pack('>QQQ', 1, 0, 13)
        with open(path, 'wb') as f:
            f.write(body)
    else:
        sys.exit(f'unknown mode {mode}')


if __name__ == '__main__':
    main()
