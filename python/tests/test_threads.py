"""parse() releases the GIL: other threads run meanwhile, and a call on the same object then is
refused rather than racing the parse."""

import threading

import pytest

import pelmxml

# 200,000 records on 2,000 lines: long enough a parse for the other thread to find it running.
RECORD = '<R ID="R{}" Type="Status"><D S="Idle"/></R>'
LINES = ["".join(RECORD.format(100 * line + n) for n in range(100)) for line in range(2000)]
NODES = 2 * 100 * len(LINES)


MESSAGE = "\n".join(LINES).encode()


def loaded():
    xml = pelmxml.PELMXML()
    xml.add_input_bytes(MESSAGE)
    return xml


def refused_during(xml, work):
    """The errors of calls made while `work` runs on another thread."""
    refused = []
    worker = threading.Thread(target=work)
    worker.start()
    while worker.is_alive() and not refused:
        try:
            xml.node_count()
        except RuntimeError as error:
            refused.append(error)
    worker.join()
    return refused


@pytest.mark.parametrize("call", ["parse", "add_input_bytes"])
def test_same_object_is_refused_while_parsing_or_reading_bytes(call):
    xml = loaded()

    def work():
        if call == "add_input_bytes":
            xml.clear_input()
            xml.add_input_bytes(MESSAGE)
        else:
            xml.parse()

    # Only a released GIL lets this thread run during the call and find the object busy. On a
    # loaded machine the call may end before the other thread is scheduled (reading the bytes
    # takes a few milliseconds): many tries, so that a call that keeps the GIL still fails every
    # one of them while one that releases it is caught on a busy machine too.
    refused = []
    for _ in range(200):
        refused = refused_during(xml, work)
        if refused:
            break
    assert refused and "in the middle of another call" in str(refused[0])
    xml.parse()
    assert xml.node_count() == NODES


def test_objects_parse_side_by_side():
    objects = [loaded() for _ in range(3)]
    threads = [threading.Thread(target=xml.parse) for xml in objects]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    assert [xml.find_node("R", "ID", "R199999") for xml in objects] == [NODES - 1] * 3
