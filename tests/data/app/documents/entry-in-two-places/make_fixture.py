#!/usr/bin/env python3
"""Writes entry-in-two-places.stvl: a document file assembled by hand in the layout the desktop
platform's keyed archiver writes (see ../../platform-document/make_fixture.py), whose tree lists one
barcode in two places, as files were written while an undone move between documents could put an
entry back where it had been while it stayed where it had gone.

The tree: the barcode "Tin" at the top, then the group "Shelf" holding "Jar" and, again, "Tin".
The archive refers to the one "Tin" object from both lists. In outline order (top to bottom, a
group's row before its members) Tin's first place is the top level."""
import importlib.util
import os

HERE = os.path.dirname(os.path.abspath(__file__))

# The archive's pieces come from the fixture maker of the platform's document layout.
_spec = importlib.util.spec_from_file_location(
    'platform_document_fixture', os.path.join(HERE, '..', '..', 'platform-document', 'make_fixture.py'))
platform_document = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(platform_document)


def entry_keys(o, children, name, date):
    return platform_document.entry_keys(o, children, name, None, 0, date)


def barcode(o, uid, name, content, date, black, white, font):
    o.put(uid, dict(entry_keys(o, [], name, date), **platform_document.ean13_keys(o, content, '', black, white, font)))


def main():
    o = platform_document.Objects()
    model = o.reserve()
    attributes = o.reserve()
    root = o.reserve()
    tin = o.reserve()
    shelf = o.reserve()
    jar = o.reserve()
    date = o.date(787_000_000.0)

    black = o.add({'NSColorSpace': 3, 'NSWhite': b'0\x00', '$class': o.cls('NSColor')})
    white = o.add({'NSColorSpace': 3, 'NSWhite': b'1\x00', '$class': o.cls('NSColor')})
    font = o.add({'NSName': o.add('Helvetica'), 'NSSize': 10.0, 'NSfFlags': 16, '$class': o.cls('NSFont')})
    barcode(o, tin, 'Tin', '400638133393', date, black, white, font)
    barcode(o, jar, 'Jar', '501234567890', date, black, white, font)
    o.put(shelf, dict(entry_keys(o, [jar, tin], 'Shelf', date), **{'$class': o.cls('KWTDataGroupEntry', 'KWTDataEntry')}))
    o.put(root, dict(entry_keys(o, [tin, shelf], None, date), **{'$class': o.cls('KWTDataEntry')}))
    o.put(attributes, {'NS.keys': [], 'NS.objects': [], '$class': o.cls('NSMutableDictionary', 'NSDictionary')})
    o.put(model, {'documentAttributes': attributes, 'dataRoot': root, '$class': o.cls('DocumentModel')})

    platform_document.write_document(o, model, os.path.join(HERE, 'entry-in-two-places.stvl'))


if __name__ == '__main__':
    main()
