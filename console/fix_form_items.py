#!/usr/bin/env python3
"""Rewrites uic's combo-box items so that retranslateUi refills each box.

Qt 5's uic adds empty items in setupUi and only renames them in
retranslateUi, which keeps the user's choice. The console's form returns
every fixed combo box to its item 0 whenever its texts are set again (a
language switch resets the whole form to its defaults), so here each box is
cleared and its translated items go in at position 0 as one list, and
setupUi adds no items of its own.

Usage: fix_form_items.py IN OUT. Fails if the input does not look like uic's
output, so a changed uic shows up at build time, not as a silent change.
"""
import re
import sys

ADD_ITEM = re.compile(r'^\s*(\w+)->addItem\(QString\(\)\);\n', re.M)
SET_ITEM = re.compile(r'^(\s*)(\w+)->setItemText\((\d+), (.*)\);$')


def main(src_path, out_path):
    with open(src_path, encoding='utf-8') as f:
        src = f.read()

    added = {}
    for m in ADD_ITEM.finditer(src):
        added[m.group(1)] = added.get(m.group(1), 0) + 1
    src = ADD_ITEM.sub('', src)

    out, lines, i = [], src.split('\n'), 0
    filled = {}
    while i < len(lines):
        m = SET_ITEM.match(lines[i])
        if not m:
            out.append(lines[i])
            i += 1
            continue
        indent, box, texts = m.group(1), m.group(2), []
        while i < len(lines):
            m = SET_ITEM.match(lines[i])
            if not m or m.group(2) != box:
                break
            if int(m.group(3)) != len(texts):
                sys.exit(f'{src_path}: items of {box} out of order')
            texts.append(m.group(4))
            i += 1
        out.append(f'{indent}{box}->clear();')
        out.append(f'{indent}{box}->insertItems(0, QStringList()')
        out.extend(f'{indent} << {t}' for t in texts)
        out.append(f'{indent});')
        filled[box] = len(texts)

    if not added or added != filled:
        sys.exit(f'{src_path}: combo-box items not in the expected uic form')
    with open(out_path, 'w', encoding='utf-8') as f:
        f.write('\n'.join(out))


if __name__ == '__main__':
    if len(sys.argv) != 3:
        sys.exit('usage: fix_form_items.py IN OUT')
    main(sys.argv[1], sys.argv[2])
