"""pelmxml's Python package beside lxml: the receive cycle of small messages, the parse of a
large one from bytes, and 10,000 lookups of the Type of the Response with a given ID in it.

    lxml_bench.py MESSAGE [--cycle SIZE=FILE]... [--repetitions N] [--results RESULTS.md]

MESSAGE is a file that bench's pelmxml_bench_message wrote; each --cycle FILE holds the 16
messages it writes with a count, separated by NUL bytes. Prints a Markdown table; --results puts
it between the Python markers of that file instead. Every answer is checked against lxml's.

The two sides run in turns, each turn long enough (at least MIN_TURN seconds of calls) that the
clock's grain weighs nothing, and the order of the sides changes from turn to turn. The figure of
a side is the median of its turns; a ratio is the median of the ratios of turns run side by
side, so that a busy spell of the shared machine, which slows both, moves it little.
"""

import argparse
import os
import random
import statistics
import sys
import time
from pathlib import Path

from lxml import etree

import pelmxml

sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "bench"))
from report import replace_between  # noqa: E402  (bench/report.py, which writes RESULTS.md)

LOOKUPS = 10_000
# lxml's find walks the children in Python code for every lookup; it runs the first tenth of
# the same lookups, and the time per lookup is what is compared.
FIND_LOOKUPS = 1_000
CYCLE_LOOKUPS = 5
MIN_TURN = 0.2
NAMESPACE = "{urn:example:messages}"
MARKS = ("<!-- python bench: begin -->", "<!-- python bench: end -->")


def turns(sides, repetitions):
    """The seconds of one call of each side, {name: (call, prepare)}, in each of `repetitions`
    turns of calls interleaved with the other sides'."""
    calls = {}
    for name, (call, prepare) in sides.items():
        prepare()
        start = time.perf_counter()
        call()
        once = max(time.perf_counter() - start, 1e-7)
        calls[name] = max(1, int(MIN_TURN / once))
    times = {name: [] for name in sides}
    names = list(sides)
    for turn in range(repetitions):
        for name in names if turn % 2 == 0 else reversed(names):
            call, prepare = sides[name]
            spent = 0.0
            for _ in range(calls[name]):
                prepare()
                start = time.perf_counter()
                call()
                spent += time.perf_counter() - start
            times[name].append(spent / calls[name])
    return times


def median(times, name, per=1):
    return statistics.median(times[name]) / per


def ratio(times, slower, faster, per_slower=1, per_faster=1):
    """How many times faster `faster` is, turn by turn, as the median."""
    return statistics.median(
        (s / per_slower) / (f / per_faster) for s, f in zip(times[slower], times[faster]))


def nothing():
    pass


def response_ids(data):
    return data.count(b"<Response ")


def cycle_ids(data):
    """The IDs the receive cycle looks up: five spread over the message's Responses."""
    responses = response_ids(data)
    return [f"R{1 + k * (responses - 1) // (CYCLE_LOOKUPS - 1)}" for k in range(CYCLE_LOOKUPS)]


def pelm_cycle(xml, data, ids):
    xml.clear_input()
    xml.add_input_bytes(data)
    xml.parse()
    statuses = []
    for wanted in ids:
        node = xml.find_node("JMF.Response", "ID", wanted)
        begin, end = xml.node_range(node)
        statuses.append(
            xml.node_value("JMF.Response.DeviceInfo", "DeviceStatus", begin=begin, end=end))
    return statuses


def lxml_cycle(data, ids):
    root = etree.fromstring(data)
    statuses = []
    for wanted in ids:
        response = root.find(f"{NAMESPACE}Response[@ID='{wanted}']")
        statuses.append(response.find(NAMESPACE + "DeviceInfo").get("DeviceStatus"))
    return statuses


def measure_cycle(messages, repetitions):
    """Seconds per message of the receive cycle, each side over all the messages in turn."""
    xml = pelmxml.PELMXML()
    work = [(data, cycle_ids(data)) for data in messages]
    for data, ids in work:
        mine, theirs = pelm_cycle(xml, data, ids), lxml_cycle(data, ids)
        if mine != theirs:
            sys.exit(f"receive cycle answers differ: {mine!r} against lxml's {theirs!r}")

    def pelm_all():
        for data, ids in work:
            pelm_cycle(xml, data, ids)

    def lxml_all():
        for data, ids in work:
            lxml_cycle(data, ids)

    times = turns({"pelmxml": (pelm_all, nothing), "lxml": (lxml_all, nothing)}, repetitions)
    return {"pelmxml": median(times, "pelmxml", len(work)), "lxml": median(times, "lxml", len(work)),
            "ratio": ratio(times, "lxml", "pelmxml")}


def wanted_ids(data):
    draw = random.Random(20261222)
    responses = response_ids(data)
    return [f"R{draw.randrange(responses) + 1}" for _ in range(LOOKUPS)]


def measure_large(data, repetitions):
    xml = pelmxml.PELMXML()

    def pelm_parse():
        xml.clear_input()
        xml.add_input_bytes(data)
        xml.parse()

    parse = turns({"pelmxml": (pelm_parse, nothing),
                   "lxml": (lambda: etree.fromstring(data), nothing)}, repetitions)
    pelm_parse()
    root = etree.fromstring(data)
    ids = wanted_ids(data)
    tag = NAMESPACE + "Response"

    def pelm_lookups():
        for wanted in ids:
            node = xml.find_node("JMF.Response", "ID", wanted)
            xml.node_value("JMF.Response", "Type", begin=node, end=node)

    def find_lookups():
        for wanted in ids[:FIND_LOOKUPS]:
            root.find(f"{tag}[@ID='{wanted}']").get("Type")

    def dict_lookups():
        types = {e.get("ID"): e.get("Type") for e in root.iterchildren(tag)}
        for wanted in ids:
            types[wanted]

    # Each of pelmxml's calls starts from a fresh parse, untimed, so that it pays for what the
    # first lookup prepares: the index that the 10,000 lookups then share.
    lookups = turns({"pelmxml": (pelm_lookups, xml.parse),
                     "lxml find": (find_lookups, nothing),
                     "lxml dict": (dict_lookups, nothing)}, repetitions)
    lookup = {
        "pelmxml": median(lookups, "pelmxml", LOOKUPS),
        "lxml find": median(lookups, "lxml find", FIND_LOOKUPS),
        "lxml dict": median(lookups, "lxml dict", LOOKUPS),
        "find ratio": ratio(lookups, "lxml find", "pelmxml", FIND_LOOKUPS, LOOKUPS),
        "dict ratio": ratio(lookups, "lxml dict", "pelmxml"),
    }
    parsed = {"pelmxml": median(parse, "pelmxml"), "lxml": median(parse, "lxml"),
              "ratio": ratio(parse, "lxml", "pelmxml")}

    expected = {e.get("ID"): e.get("Type") for e in root.iterchildren(tag)}
    for wanted in ids:
        node = xml.find_node("JMF.Response", "ID", wanted)
        answer = xml.node_value("JMF.Response", "Type", begin=node, end=node)
        if answer != expected[wanted]:
            sys.exit(f"answer for {wanted} differs: {answer!r} against lxml's {expected[wanted]!r}")
    if len(expected) != response_ids(data):
        sys.exit("lxml found another number of Responses")
    return parsed, lookup


def figure(value):
    return f"{value:,.2f}" if value < 10 else f"{value:,.0f}"


def row(case, mine, unit, peer, theirs, ratio, target):
    holds = "" if target is None else ("yes" if ratio >= target else "**no**")
    target_text = "" if target is None else f">= {target:g}x"
    return (f"| {case} | {figure(mine)} {unit} | {peer} | {figure(theirs)} | {figure(ratio)}x "
            f"| {target_text} | {holds} |")


def table(name, megabytes, cycles, parse, lookups, repetitions):
    lines = [
        f"Run of {time.strftime('%Y-%m-%dT%H:%M:%S%z')}, load average {os.getloadavg()[0]:.1f} at "
        f"the end; Python {sys.version.split()[0]}, lxml "
        f"{'.'.join(map(str, etree.LXML_VERSION[:3]))} with libxml2 "
        f"{'.'.join(map(str, etree.LIBXML_VERSION))}; medians of {repetitions} interleaved turns "
        "of each side; a ratio above 1 says pelmxml is faster.",
        "",
        "| Case | pelmxml | Compared with | Its result | Ratio | Target | Holds |",
        "|---|---:|---|---:|---:|---|---|",
    ]
    for size, seconds in cycles:
        lines.append(row(f"Receive cycle, {size} (per message of 16, {CYCLE_LOOKUPS} lookups)",
                         seconds["pelmxml"] * 1e6, "us", "lxml `fromstring` and `find`",
                         seconds["lxml"] * 1e6, seconds["ratio"], 4 if size == "1KB" else None))
    lines += [
        row(f"Parse from bytes, `{name}` ({megabytes:.1f} MB)", megabytes / parse["pelmxml"],
            "MB/s", "lxml `etree.fromstring`", megabytes / parse["lxml"], parse["ratio"], 2),
        row("Lookup of a Response's Type by ID, 10,000 after one parse",
            lookups["pelmxml"] * 1e6, "us", "lxml `find` with a predicate",
            lookups["lxml find"] * 1e6, lookups["find ratio"], 10),
        row("Lookup of a Response's Type by ID, 10,000 after one parse",
            lookups["pelmxml"] * 1e6, "us", "lxml, a dict built by the script",
            lookups["lxml dict"] * 1e6, lookups["dict ratio"], None),
    ]
    return "\n".join(lines) + "\n"


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("message", type=Path)
    parser.add_argument("--cycle", action="append", default=[], metavar="SIZE=FILE")
    parser.add_argument("--repetitions", type=int, default=5)
    parser.add_argument("--results", type=Path)
    args = parser.parse_args()
    cycles = []
    for spec in args.cycle:
        size, _, path = spec.partition("=")
        messages = [m for m in Path(path).read_bytes().split(b"\0") if m]
        cycles.append((size, measure_cycle(messages, args.repetitions)))
    data = args.message.read_bytes()
    parse, lookups = measure_large(data, args.repetitions)
    text = table(args.message.name, len(data) / (1 << 20), cycles, parse, lookups,
                 args.repetitions)
    if args.results:
        replace_between(args.results, MARKS, text)
    else:
        sys.stdout.write(text)


if __name__ == "__main__":
    main()
