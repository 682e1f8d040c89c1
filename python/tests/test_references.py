"""Reference counts over many objects and calls: the bindings keep what they need alive and leak
nothing they were handed or raised."""

import gc
import sys
import weakref

import pelmxml
from support import REPLY, FixedClock, parsed

ROUNDS = 10_000


def test_objects_hold_their_clock_and_release_it():
    clock = FixedClock()
    before = sys.getrefcount(clock)
    objects = [pelmxml.PELMXML(clock=clock) for _ in range(ROUNDS)]
    held = sys.getrefcount(clock)
    refs = [weakref.ref(x) for x in objects]
    del objects
    after = sys.getrefcount(clock)
    assert (held, after) == (before + ROUNDS, before)
    assert all(ref() is None for ref in refs)


def test_a_clock_that_holds_its_object_is_collected():
    class Session(FixedClock):
        def __init__(self):
            super().__init__()
            self.xml = pelmxml.PELMXML(clock=self)

    sessions = [Session() for _ in range(100)]
    gc.collect()  # the collector walks the live objects too
    sessions[0].xml.build("", ["<JMF [TimeStamp=]/>"])
    refs = [weakref.ref(o) for s in sessions for o in (s, s.xml)]
    del sessions
    gc.collect()
    assert all(ref() is None for ref in refs)


def test_clock_outlives_the_callers_reference(xml):
    xml = pelmxml.PELMXML(clock=FixedClock())  # no other reference to the clock
    gc.collect()
    xml.build("", ["<JMF [TimeStamp=]/>"])
    assert "2026-01-05T12:00:00-05:00" in xml.message_line(2)


def test_arguments_and_results_keep_their_counts():
    xml = pelmxml.PELMXML(clock=FixedClock())
    key, value, line, data = "Item.Name", "left|right", "<A/>", bytearray(b"<A/>\n<B/>")
    template = ['<Item [Name=]/>', '<Item [Name=]/>']
    arguments = (key, value, line, data, template, *template)
    counts = [sys.getrefcount(o) for o in arguments]
    for _ in range(ROUNDS):
        xml.set_keyword_value(key, value)
        xml.build("", template)
        xml.add_input(line)
        xml.add_input_bytes(data)
    after = [sys.getrefcount(o) for o in arguments]
    assert after == counts
    data.extend(b"\n")  # the buffer was let go: a bytearray resizes again
    # A result is a new object that only the caller holds.
    results = [xml.message_line(2), xml.message_text(), xml.message_bytes()]
    result_counts = [sys.getrefcount(r) for r in results]
    assert result_counts == [3, 3, 3]  # the list's, the loop's and the call's


def test_errors_leave_no_references():
    xml = pelmxml.PELMXML()
    failures = 0
    for n in range(ROUNDS + 1):
        if n == 1:  # after the first, which may settle caches
            before = sys.getrefcount(pelmxml.IndexError)
        try:
            xml.node_range(1)
        except pelmxml.IndexError:
            failures += 1
    after = sys.getrefcount(pelmxml.IndexError)  # outside the assert, which holds its operands
    assert failures == ROUNDS + 1 and after == before

    def failed():
        try:
            xml.node_range(1)
        except pelmxml.IndexError as error:
            return weakref.ref(error)

    ref = failed()
    gc.collect()
    assert ref() is None


def test_node_table_keeps_its_object_alive_and_records_do_not():
    xml = parsed(REPLY)
    owner = weakref.ref(xml)
    nodes = xml.nodes
    records = list(nodes)
    del xml
    gc.collect()
    assert owner() is not None and len(nodes) == 6
    del nodes
    gc.collect()
    assert owner() is None
    assert [r.index for r in records] == [1, 2, 3, 4, 5, 6]


def test_many_node_records():
    xml = parsed(['<A b="1">'] + ["<C/>"] * ROUNDS + ["</A>"])
    records = [xml.node(n) for n in range(1, xml.node_count() + 1)]
    paths = {r.path for r in records}
    record_count = sys.getrefcount(records[1])
    assert len(records) == ROUNDS + 1 and paths == {"A", "A.C"}
    assert record_count == 2  # the list's and the call's
