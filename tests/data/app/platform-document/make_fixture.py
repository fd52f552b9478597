#!/usr/bin/env python3
"""Writes shelf.stvl: a document file assembled by hand, object by object, in the layout the
desktop platform's keyed archiver writes ($archiver "NSKeyedArchiver", $version 100000, $top with
"root", $objects starting with "$null", objects referring to each other by UID, each class described
once by $classname and $classes, NSMutableDictionary/NSMutableArray with NS.keys/NS.objects, NSDate
with NS.time, NSColor, NSFont). Numbers in a dictionary are objects of their own, as the platform
writes them. Nothing in this file was produced by Stavelo itself.

The document: a root entry holding one group "Shelf labels" (label 3) with one EAN-13 barcode
"Café crème" (content 400638133393, description "Aisle 4", label 5); the attributes hold a window
frame, the barcode as "SelectedEntry" (a reference to the very object in the tree), zoom 150 and
rulers shown."""
import os
import plistlib
from plistlib import UID

HERE = os.path.dirname(os.path.abspath(__file__))


class Objects:
    def __init__(self):
        self.table = ['$null']
        self.classes = {}

    def add(self, value):
        self.table.append(value)
        return UID(len(self.table) - 1)

    def reserve(self):
        return self.add(None)

    def put(self, uid, value):
        self.table[uid.data] = value

    def cls(self, *chain):
        if chain[0] not in self.classes:
            self.classes[chain[0]] = self.add({'$classname': chain[0], '$classes': [*chain, 'NSObject']})
        return self.classes[chain[0]]

    def array(self, uids):
        return self.add({'NS.objects': uids, '$class': self.cls('NSMutableArray', 'NSArray')})

    def date(self, seconds_since_2001):
        return self.add({'NS.time': seconds_since_2001, '$class': self.cls('NSDate')})


def entry_keys(o, children, name, description, label, date):
    return {'subObjects': o.array(children), 'itemName': o.add(name) if name is not None else UID(0),
            'description': o.add(description) if description is not None else UID(0),
            'labelColor': label, 'cDate': date, 'lDate': date}


def ean13_keys(o, content, checksum, black, white, font):
    return {
        'content': o.add(content), 'addOnContent': o.add(''), 'checksum': o.add(checksum),
        'barColor': black, 'backgroundColor': white, 'font': font,
        'calculateChecksum': True, 'barWidth': 0.9355, 'height': 64.8, 'fontOffset': 0.0,
        'drawCaption': True, 'autoCalcQuietZone': True, 'quietZoneRect': o.add('{{0, 0}, {0, 0}}'),
        'shouldDrawBackground': True, 'convertTextToVector': False, 'drawLightMarginIndicators': False,
        'infoString': o.add(''), 'verticalCaptionPosition': 0, 'addOnCaptionPosition': 0, 'addonOffset': 0.0,
        '$class': o.cls('EAN13', 'UPCEANMasterCode', 'KWTGenericBarcode', 'KWTDataEntry')}


def write_document(o, model, path):
    data = plistlib.dumps({'$archiver': 'NSKeyedArchiver', '$version': 100000, '$top': {'root': model},
                           '$objects': o.table}, fmt=plistlib.FMT_BINARY, sort_keys=False)
    with open(path, 'wb') as f:
        f.write(data)


def main():
    o = Objects()
    model = o.reserve()
    attributes = o.reserve()
    root = o.reserve()
    group = o.reserve()
    barcode = o.reserve()
    date = o.date(787_000_000.0)   # 2025-12-09 19:06:40 UTC

    black = o.add({'NSColorSpace': 3, 'NSWhite': b'0\x00', '$class': o.cls('NSColor')})
    white = o.add({'NSColorSpace': 3, 'NSWhite': b'1\x00', '$class': o.cls('NSColor')})
    font = o.add({'NSName': o.add('Helvetica'), 'NSSize': 10.0, 'NSfFlags': 16, '$class': o.cls('NSFont')})
    o.put(barcode, dict(entry_keys(o, [], 'Café crème', 'Aisle 4', 5, date),
                        **ean13_keys(o, '400638133393', '1', black, white, font)))
    o.put(group, dict(entry_keys(o, [barcode], 'Shelf labels', None, 3, date),
                      **{'$class': o.cls('KWTDataGroupEntry', 'KWTDataEntry')}))
    o.put(root, dict(entry_keys(o, [group], None, None, 0, date), **{'$class': o.cls('KWTDataEntry')}))
    keys = [o.add(k) for k in ('WindowFrame', 'SelectedEntry', 'ZoomPopupTag', 'RulersVisible')]
    values = [o.add('{{120, 80}, {900, 600}}'), barcode, o.add(150), o.add(True)]
    o.put(attributes, {'NS.keys': keys, 'NS.objects': values,
                       '$class': o.cls('NSMutableDictionary', 'NSDictionary')})
    o.put(model, {'documentAttributes': attributes, 'dataRoot': root, '$class': o.cls('DocumentModel')})

    write_document(o, model, os.path.join(HERE, 'shelf.stvl'))


if __name__ == '__main__':
    main()
