#!/usr/bin/env python3
"""Writes the hand-assembled keyed archives of this folder with Python's plistlib, in the platform's
layout ($archiver, $version, $top, $objects with "$null" first, UIDs, class descriptions).

The real archives beside the project (../shared/fixtures/keyed) have no device-CMYK or device-white
colour and no hostile content; these fill the gap. STVTestNode is the test class of KeyedArchiverTest."""
import os
import plistlib
from plistlib import UID

HERE = os.path.dirname(os.path.abspath(__file__))


def archive(objects, top=None):
    return plistlib.dumps({'$archiver': 'NSKeyedArchiver', '$version': 100000,
                           '$top': top or {'root': UID(1)}, '$objects': ['$null'] + objects},
                          fmt=plistlib.FMT_BINARY, sort_keys=False)


def cls(name, *supers):
    return {'$classname': name, '$classes': [name, *supers, 'NSObject']}


def write(name, data):
    with open(os.path.join(HERE, name), 'wb') as f:
        f.write(data)


def colour(keys):
    return archive([dict(keys, **{'$class': UID(2)}), cls('NSColor')])


def node(keys, extra_objects=(), class_name='STVTestNode'):
    """An STVTestNode as object 1, its class as object 2, then extra objects from 3 on."""
    return archive([dict(keys, **{'$class': UID(2)}), cls(class_name), *extra_objects])


def main():
    # Colours the real archives lack. The key of device CMYK is spelt both ways by different writers.
    write('device-cmyk.bplist', colour({'NSColorSpace': 5, 'NSCMYK': b'0.1 0.2 0.3 0.4\x00'}))
    write('device-cmyk-cymk-key.bplist', colour({'NSColorSpace': 5, 'NSCYMK': b'1 0 0 0 0.5\x00'}))
    write('device-white.bplist', colour({'NSColorSpace': 4, 'NSWhite': b'0.25\x00'}))
    # A class stored under an earlier name, read through a decode-time alias.
    write('alias-class-name.bplist', node({'name': UID(3)}, ['renamed'], 'STVOldTestNode'))

    # Hostile archives: each must be refused with a clear error.
    write('hostile-unknown-class.bplist', archive([{'$class': UID(2)}, cls('EvilClass')]))
    write('hostile-string-where-integer.bplist', node({'label': UID(3)}, ['seven']))
    write('hostile-integer-where-object.bplist', node({'name': 42}))
    write('hostile-integer-out-of-range.bplist', node({'label': 1 << 40}))
    write('hostile-self-cycle.bplist', node({'children': UID(3)},
                                            [{'NS.objects': [UID(1)], '$class': UID(4)}, cls('NSMutableArray', 'NSArray')]))
    write('hostile-uid-past-end.bplist', node({'children': UID(3)},
                                              [{'NS.objects': [UID(99)], '$class': UID(4)}, cls('NSMutableArray', 'NSArray')]))
    write('hostile-disallowed-class.bplist', archive([{'$class': UID(2)}, cls('STVTestSecret')]))
    write('hostile-nan-float.bplist', node({'width': float('nan')}))
    write('hostile-infinite-double.bplist', node({'ratio': float('-inf')}))
    write('hostile-float-beyond-range.bplist', node({'width': 1e39}))
    # (The 10,000-deep nesting is built by the test itself rather than stored: it would be 360 kB.)


if __name__ == '__main__':
    main()
