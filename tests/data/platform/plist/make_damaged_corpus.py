#!/usr/bin/env python3
"""Writes the damaged binary property lists of ../plist-damaged/ (each must be refused cleanly).

Run it from anywhere; it rewrites the corpus in place. The files are assembled byte by byte
following the bplist00 layout: header, objects, offset table, 32-byte trailer."""
import os
import plistlib
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, '..', 'plist-damaged')


def assemble(objects, top=0, ref_size=1, offset_size=2, count=None, table_offset=None, offsets=None):
    body = bytearray(b'bplist00')
    real_offsets = []
    for obj in objects:
        real_offsets.append(len(body))
        body += obj
    table = len(body)
    for offset in (offsets if offsets is not None else real_offsets):
        body += offset.to_bytes(offset_size, 'big')
    body += bytes(6) + bytes([offset_size, ref_size])
    body += struct.pack('>QQQ', len(objects) if count is None else count, top,
                        table if table_offset is None else table_offset)
    return bytes(body)


def ascii_string(text):
    return bytes([0x50 | len(text)]) + text.encode('ascii')


def write(name, data):
    with open(os.path.join(OUT, name), 'wb') as f:
        f.write(data)


def main():
    os.makedirs(OUT, exist_ok=True)
    valid = plistlib.dumps({'name': 'value', 'list': [1, 2, 3], 'data': b'\x00\x01'}, fmt=plistlib.FMT_BINARY)
    write('truncated-half.bplist', valid[:len(valid) // 2])
    write('truncated-trailer.bplist', valid[:-5])
    write('header-only.bplist', b'bplist00')
    # An array whose one element sits at an offset beyond the end of the file.
    write('offset-past-end.bplist', assemble([b'\xa1\x01', ascii_string('x')], offsets=[8, 60000]))
    # The offset table itself is said to lie past the end.
    write('offset-table-past-end.bplist', assemble([ascii_string('x')], table_offset=1 << 40))
    # An array that lists itself, and two containers that list each other.
    write('self-referencing-array.bplist', assemble([b'\xa1\x00']))
    write('mutual-cycle.bplist', assemble([b'\xd1\x02\x01', b'\xa1\x00', ascii_string('k')]))
    # A reference to object 9 in a list of two objects; a top object past the end.
    write('reference-out-of-range.bplist', assemble([b'\xa1\x09', ascii_string('x')]))
    write('top-out-of-range.bplist', assemble([ascii_string('x')], top=5))
    # Object and offset sizes of zero.
    write('zero-reference-size.bplist', assemble([ascii_string('x')], ref_size=0))
    # 1000 arrays, each holding the next one.
    depth = 1000
    nested = [b'\xa1' + (i + 1).to_bytes(2, 'big') for i in range(depth)] + [ascii_string('deep')]
    write('deep-nesting.bplist', assemble(nested, ref_size=2, offset_size=2))
    # An array that claims 2^62 elements, and a string that claims more bytes than the file has.
    write('huge-array-count.bplist', assemble([b'\xaf\x13' + (1 << 62).to_bytes(8, 'big')]))
    write('huge-string-count.bplist', assemble([b'\x5f\x12' + (1 << 31).to_bytes(4, 'big') + b'abc']))
    # A dictionary with an integer key, a non-ASCII byte in an ASCII string, an unknown marker.
    write('integer-key.bplist', assemble([b'\xd1\x01\x02', b'\x10\x07', ascii_string('v')]))
    write('non-ascii-string.bplist', assemble([b'\x52\x41\xe9']))
    write('unknown-marker.bplist', assemble([b'\x70\x41']))
    # An object count far beyond what the file can hold.
    write('huge-object-count.bplist', assemble([ascii_string('x')], count=1 << 60))


if __name__ == '__main__':
    main()
