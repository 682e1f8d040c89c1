"""A clock written in Python stamps the builds; GenLib's time stamp takes a zone of its own."""

import datetime

import pytest

import pelmxml
from pelmxml import genlib
from support import FixedClock

DATE = datetime.datetime(2010, 3, 15, 14, 5, 9)
PATTERNS = ("yyyy-mm-ddThh:mm:ss", "hh:mm")


@pytest.mark.parametrize(
    "answer, bias, standard, daylight, suffix",
    [
        (1, 300, 0, -60, "-05:00"),
        (2, 300, 0, -60, "-04:00"),
        (2, -60, 0, -60, "+02:00"),
        (1, -330, 0, 0, "+05:30"),
        (2, -720, 0, -60, "+13:00"),
        (1, 600, 0, 0, "-10:00"),
        (1, 0, 0, -60, "-00:00"),
        (7, -60, 0, 0, "-00:00"),  # a failed query counts as UTC
    ],
)
def test_build_stamps_the_clocks_time_and_zone(answer, bias, standard, daylight, suffix):
    zone = pelmxml.TimeZoneInfo(answer, bias, standard_bias=standard, daylight_bias=daylight)
    xml = pelmxml.PELMXML(clock=FixedClock(zone))
    xml.build("", ["<JMF [TimeStamp=]/>"])
    assert xml.message_line(2) == f'<JMF TimeStamp="2026-01-05T12:00:00{suffix}"/>\r\n'
    assert genlib.zoned_time_stamp(DATE, *PATTERNS, zone=zone) == "2010-03-15T14:05:09" + suffix


def test_clock_is_asked_at_every_build():
    class Ticking(FixedClock):
        second = 0

        def local_now(self):
            self.second += 1
            return datetime.datetime(2026, 1, 5, 12, 0, self.second)

    xml = pelmxml.PELMXML(clock=Ticking())
    for second in (1, 2):
        xml.build("", ["<JMF [TimeStamp=]/>"])
        assert f"T12:00:0{second}-05:00" in xml.message_line(2)


def test_host_clock_stamps_now():
    xml = pelmxml.PELMXML()
    # The host clock reads the coarse system clock, which may trail the precise one by a tick
    # across a second boundary.
    before = datetime.datetime.now().replace(microsecond=0) - datetime.timedelta(seconds=1)
    xml.build("", ['<JMF At="[TimeStamp]"/>'])
    after = datetime.datetime.now()
    stamp = xml.message_line(2)[9:28]
    assert before <= datetime.datetime.fromisoformat(stamp) <= after


@pytest.mark.parametrize(
    "local_now, time_zone, expected",
    [
        (lambda: "2026-01-05", lambda: pelmxml.TimeZoneInfo(0, 0), TypeError),
        (lambda: datetime.date(2026, 1, 5), lambda: pelmxml.TimeZoneInfo(0, 0), TypeError),
        (lambda: DATE, lambda: (1, 300, 0, 0), TypeError),
        (lambda: DATE, lambda: 1 / 0, ZeroDivisionError),
    ],
    ids=["now a str", "now a date", "zone a tuple", "zone raises"],
)
def test_a_failing_clock_fails_the_build(local_now, time_zone, expected):
    class Clock:
        pass

    clock = Clock()
    clock.local_now, clock.time_zone = local_now, time_zone
    xml = pelmxml.PELMXML(clock=clock)
    with pytest.raises(expected):
        xml.build("", ["<JMF [TimeStamp=]/>"])
    assert xml.message_line_count() in (0, 1)


def test_a_clock_calling_back_into_its_object_is_refused():
    class Meddling(FixedClock):
        def local_now(self):
            self.xml.set_keyword_value("JMF.TimeStamp", "changed")
            return super().local_now()

    clock = Meddling()
    clock.xml = pelmxml.PELMXML(clock=clock)
    with pytest.raises(RuntimeError, match="in the middle of another call"):
        clock.xml.build("", ["<JMF [TimeStamp=]/>"])


def test_zoned_time_stamp_forms():
    zone = pelmxml.TimeZoneInfo(1, 300)
    assert genlib.zoned_time_stamp(DATE, PATTERNS[0], zone=zone) == "2010-03-15T14:05:09"
    assert genlib.zoned_time_stamp(DATE.replace(microsecond=7), zone=zone) == DATE
    assert len(genlib.zoned_time_stamp(DATE, *PATTERNS)) == 25  # the machine's own zone


def test_time_zone_info_is_a_value():
    zone = pelmxml.TimeZoneInfo(answer=2, bias=-60, daylight_bias=-60)
    assert (zone.answer, zone.bias, zone.standard_bias, zone.daylight_bias) == (2, -60, 0, -60)
    assert zone == pelmxml.TimeZoneInfo(2, -60, 0, -60) and zone != pelmxml.TimeZoneInfo(1, -60)
    assert hash(zone) == hash(pelmxml.TimeZoneInfo(2, -60, 0, -60))
    assert repr(zone) == "TimeZoneInfo(answer=2, bias=-60, standard_bias=0, daylight_bias=-60)"
    assert isinstance(FixedClock(), pelmxml.Clock)
    with pytest.raises(AttributeError):
        zone.bias = 0
