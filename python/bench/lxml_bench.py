"""pelmxml's Python package beside lxml on one generated message, in one run: the parse from
bytes, and 10,000 lookups of the Type of the Response with a given ID.

    lxml_bench.py MESSAGE [--repetitions N] [--results RESULTS.md]

MESSAGE is a file that bench's pelmxml_bench_message wrote. Prints a Markdown table; --results
puts it between the Python markers of that file instead. Every answer is checked against lxml's.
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
NAMESPACE = "{urn:example:messages}"
MARKS = ("<!-- python bench: begin -->", "<!-- python bench: end -->")


def median_seconds(run, repetitions, prepare=lambda: None):
    times = []
    for _ in range(repetitions):
        prepare()
        start = time.perf_counter()
        run()
        times.append(time.perf_counter() - start)
    return statistics.median(times)


def wanted_ids(data):
    responses = data.count(b"<Response ")
    draw = random.Random(20261222)
    return [f"R{draw.randrange(responses) + 1}" for _ in range(LOOKUPS)]


def measure(data, repetitions):
    xml = pelmxml.PELMXML()
    trees = []
    megabytes = len(data) / (1 << 20)

    def pelm_parse():
        xml.add_input_bytes(data)
        xml.parse()

    def lxml_parse():
        trees.append(etree.fromstring(data))

    parse = {
        "pelmxml": median_seconds(pelm_parse, repetitions, xml.clear_input),
        "lxml": median_seconds(lxml_parse, repetitions, trees.clear),
    }
    root = trees[0]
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

    # Each round of pelmxml's starts from a fresh parse, so that it pays for what the first
    # lookup prepares.
    lookups = {
        "pelmxml": median_seconds(pelm_lookups, repetitions, xml.parse) / LOOKUPS,
        "lxml find": median_seconds(find_lookups, repetitions) / FIND_LOOKUPS,
        "lxml dict": median_seconds(dict_lookups, repetitions) / LOOKUPS,
    }

    expected = {e.get("ID"): e.get("Type") for e in root.iterchildren(tag)}
    for wanted in ids:
        node = xml.find_node("JMF.Response", "ID", wanted)
        answer = xml.node_value("JMF.Response", "Type", begin=node, end=node)
        if answer != expected[wanted]:
            sys.exit(f"answer for {wanted} differs: {answer!r} against lxml's {expected[wanted]!r}")
    if len(expected) != data.count(b"<Response "):
        sys.exit("lxml found another number of Responses")
    return megabytes, parse, lookups


def figure(value):
    return f"{value:,.2f}" if value < 10 else f"{value:,.0f}"


def table(name, megabytes, parse, lookups, repetitions):
    rate = {who: megabytes / seconds for who, seconds in parse.items()}
    us = {who: seconds * 1e6 for who, seconds in lookups.items()}

    def row(case, mine, unit, peer, theirs, ratio, target):
        holds = "" if target is None else ("yes" if ratio >= target else "**no**")
        target_text = "" if target is None else f">= {target:g}x"
        return (f"| {case} | {figure(mine)} {unit} | {peer} | {figure(theirs)} | {figure(ratio)}x "
                f"| {target_text} | {holds} |")

    return "\n".join([
        f"Run of {time.strftime('%Y-%m-%dT%H:%M:%S%z')}, load average {os.getloadavg()[0]:.1f} at "
        f"the end; message `{name}` ({megabytes:.1f} MB); Python {sys.version.split()[0]}, lxml "
        f"{'.'.join(map(str, etree.LXML_VERSION[:3]))} with libxml2 "
        f"{'.'.join(map(str, etree.LIBXML_VERSION))}; medians of {repetitions} repetitions, one "
        "run; a ratio above 1 says pelmxml is faster.",
        "",
        "| Case | pelmxml | Compared with | Its result | Ratio | Target | Holds |",
        "|---|---:|---|---:|---:|---|---|",
        row("Parse from bytes", rate["pelmxml"], "MB/s", "lxml `etree.fromstring`",
            rate["lxml"], rate["pelmxml"] / rate["lxml"], 2),
        row("Lookup of a Response's Type by ID", us["pelmxml"], "us", "lxml `find` with a predicate",
            us["lxml find"], us["lxml find"] / us["pelmxml"], 10),
        row("Lookup of a Response's Type by ID", us["pelmxml"], "us",
            "lxml, a dict built by the script", us["lxml dict"], us["lxml dict"] / us["pelmxml"],
            None),
    ]) + "\n"


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("message", type=Path)
    parser.add_argument("--repetitions", type=int, default=5)
    parser.add_argument("--results", type=Path)
    args = parser.parse_args()
    data = args.message.read_bytes()
    megabytes, parse, lookups = measure(data, args.repetitions)
    text = table(args.message.name, megabytes, parse, lookups, args.repetitions)
    if args.results:
        replace_between(args.results, MARKS, text)
    else:
        sys.stdout.write(text)


if __name__ == "__main__":
    main()
