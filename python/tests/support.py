"""What the tests share: the worked example's reply and a fixed clock."""

import datetime

import pelmxml

# The eight-line reply of the parser's worked example.
REPLY = [
    '<?xml version="1.0" encoding="UTF-8" ?>',
    '<JMF SenderID="A" Version="1.2">',
    "  <!-- reply -->",
    '  <Response ID="R1" Type="Status">',
    '    <DeviceInfo DeviceStatus="Idle" />',
    "    <Notification>text</Notification>",
    "  </Response>",
    "</JMF>",
]


class FixedClock:
    """Local 12:00:00 on 5 January 2026, five hours behind UTC in standard time."""

    def __init__(self, zone=None):
        self.zone = zone or pelmxml.TimeZoneInfo(answer=1, bias=300, daylight_bias=-60)

    def local_now(self):
        return datetime.datetime(2026, 1, 5, 12, 0, 0)

    def time_zone(self):
        return self.zone


STAMP = "2026-01-05T12:00:00-05:00"


def message_lines(xml):
    return [xml.message_line(n) for n in range(1, xml.message_line_count() + 1)]


def parsed(lines):
    xml = pelmxml.PELMXML(clock=FixedClock())
    for line in lines:
        xml.add_input(line)
    xml.parse()
    return xml

