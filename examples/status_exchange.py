#!/usr/bin/env python3
"""The status exchange of the examples, from Python: builds the status query from its envelope,
body and keywords, then reads the device's reply and queries it.

    python examples/status_exchange.py      (with the pelmxml package installed; see README.md)
"""

from pathlib import Path
from typing import Iterator, Tuple

import pelmxml

HERE = Path(__file__).resolve().parent


def keywords(path: Path) -> Iterator[Tuple[str, str]]:
    """Key=Value lines, split at the first "="; blank lines and "#" comments skipped."""
    for line in path.read_text(encoding="utf-8").splitlines():
        if line and not line.startswith("#"):
            key, _, value = line.partition("=")
            yield key, value


def build_query(xml: pelmxml.PELMXML) -> bytes:
    for key, value in keywords(HERE / "status_query.keywords"):
        xml.set_keyword_value(key, value)
    xml.build("", (HERE / "status_query.envelope").read_text(encoding="utf-8").splitlines())
    xml.build("BODY", (HERE / "status_query.body").read_text(encoding="utf-8").splitlines())
    return xml.message_bytes()  # UTF-8, every line ending in CR LF: ready to send


def read_reply(xml: pelmxml.PELMXML, reply: bytes) -> None:
    xml.clear_input()
    xml.add_input_bytes(reply)
    xml.parse()
    print("return code:", xml.node_value("*Response", "ReturnCode"))
    print("device status:", xml.node_value("*DeviceInfo", "DeviceStatus"))
    print("details, entities decoded:", xml.node_value("*DeviceInfo", "StatusDetails"))
    # A search inside one element: the range of the Item named Speed.
    speed = xml.find_node("*Item", "Name", "Speed")
    begin, end = xml.node_range(speed)
    print("speed limit:", xml.node_value("*Limit", "High", begin=begin, end=end))
    nth = 1
    while item := xml.find_node("*Item", nth=nth):
        name, value, unit = (xml.node_value("*Item", a, nth=nth) for a in ("Name", "Value", "Unit"))
        print(f"  item {item}: {name} = {value} {unit}")
        nth += 1
    try:
        xml.node_range(99)
    except pelmxml.IndexError as error:
        print(f"node 99: {error} (status {hex(error.status)})")


def main() -> None:
    xml = pelmxml.PELMXML()
    print(build_query(xml).decode("utf-8"), end="")
    read_reply(xml, (HERE / "status_reply.xml").read_bytes())


if __name__ == "__main__":
    main()
