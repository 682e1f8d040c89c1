"""parse() releases the GIL: other threads run meanwhile, and a call on the same object then is
refused rather than racing the parse."""

import threading

import pytest

import pelmxml

# 200,000 records on 2,000 lines: attributes are read only up to line 32767.
RECORD = '<R ID="R{}" Type="Status"><D S="Idle"/></R>'
LINES = ["".join(RECORD.format(100 * line + n) for n in range(100)) for line in range(2000)]
NODES = 2 * 100 * len(LINES)


def loaded():
    xml = pelmxml.PELMXML()
    for line in LINES:
        xml.add_input(line)
    return xml


def test_same_object_is_refused_while_parsing():
    xml = loaded()
    refused = []
    worker = threading.Thread(target=xml.parse)
    worker.start()
    while worker.is_alive() and not refused:
        try:
            xml.node_count()
        except RuntimeError as error:
            refused.append(error)
    worker.join()
    # Only a released GIL lets this thread run during the parse and find the object busy.
    assert refused and "in the middle of another call" in str(refused[0])
    assert xml.node_count() == NODES


def test_objects_parse_side_by_side():
    objects = [loaded() for _ in range(3)]
    threads = [threading.Thread(target=xml.parse) for xml in objects]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    assert [xml.find_node("R", "ID", "R199999") for xml in objects] == [NODES - 1] * 3
