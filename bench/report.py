#!/usr/bin/env python3
"""Turns the JSON output of pelmxml_bench into Markdown tables with the ratios to the peers and an
SVG chart of parse throughput by message size.

    report.py RESULTS.json... [--markdown OUT.md] [--results RESULTS.md] [--summary README.md]
              [--chart OUT.svg]

--results replaces the text between the result markers of that file with every table;
--summary replaces the text between the summary markers with one row per case and the chart.
"""

import argparse
import html
import json
import math
import os
import re
import statistics
import sys

MEGABYTE = 1 << 20
RESULT_MARKS = ("<!-- bench results: begin -->", "<!-- bench results: end -->")
SUMMARY_MARKS = ("<!-- bench summary: begin -->", "<!-- bench summary: end -->")

# The rows of the summary: one per case, on the 16 MB messages.
SUMMARY_ROWS = [
    ("Parse", "normal, 16MB", "pugixml UTF-8"),
    ("EndToEnd", "normal, 16MB", "pugixml UTF-8"),
    ("Build", "joined, 16MB", "plain appends"),
    ("Query", "joined, 16MB", "pugixml child loop"),
    ("Memory", "normal, 16MB", "pugixml document"),
    ("Receive", "normal, 1KB", "pugixml, same work"),
    ("Receive", "normal, 4KB", "pugixml, same work"),
    ("Receive", "normal, 64KB", "pugixml, same work"),
    ("ReceiveNew", "normal, 1KB", "pugixml, same work"),
    ("ReceiveNew", "normal, 4KB", "pugixml, same work"),
    ("ReceiveNew", "normal, 64KB", "pugixml, same work"),
    ("Send", "1KB", "pugixml, same work"),
]

# Per case: the counter read, its unit, and whether more is better.
METRICS = {
    "Parse": ("bytes_per_second", "MB/s", True),
    "EndToEnd": ("bytes_per_second", "MB/s", True),
    "Dotted": ("bytes_per_second", "MB/s", True),
    "Build": ("bytes_per_second", "MB/s", True),
    "Query": ("us_per_query", "us/query", False),
    "Keywords": ("ns_per_lookup", "ns/lookup", False),
    "Memory": ("bytes_per_input_byte", "bytes per input byte", False),
    "Receive": ("us_per_message", "us/message", False),
    "ReceiveNew": ("us_per_message", "us/message", False),
    "Send": ("us_per_message", "us/message", False),
}

NAMES = {
    "pelmxml": "pelmxml",
    "pelmxml_warm": "pelmxml, index built",
    "pelmxml_lines": "pelmxml, AddInput a line",
    "pugixml_utf8": "pugixml UTF-8",
    "pugixml_utf16": "pugixml UTF-16",
    "libxml2_sax2": "libxml2 SAX2",
    "expat": "expat",
    "lt_count": '16-bit "<" count',
    "pugixml_loop": "pugixml child loop",
    "plain_appends": "plain appends",
    "pugixml": "pugixml document",
    "no_dots": "the same names without dots",
    "pugixml_same": "pugixml, same work",
    "rapidxml_same": "rapidxml, same work",
}


def load(paths):
    """Returns ({(case, layout, size, impl): value}, {key: Responses in the message}, errors,
    context) of the runs in the files; the context is the first file's."""
    runs = []
    context = None
    for path in paths:
        with open(path, encoding="utf-8") as f:
            data = json.load(f)
        runs += data.get("benchmarks", [])
        if context is None:
            context = data.get("context", {})
    samples = {}
    medians = {}
    responses = {}
    errors = []
    for run in runs:
        parts = run.get("run_name", run["name"]).split("/")
        key = tuple(parts[:4])
        if len(key) < 4 or key[0] not in METRICS:
            continue
        if run.get("error_occurred"):
            errors.append("/".join(key) + ": " + run.get("error_message", "error"))
            continue
        counter = METRICS[key[0]][0]
        if "responses" in run and run.get("aggregate_name", "median") == "median":
            responses[key] = run["responses"]
        if counter not in run:
            continue
        if run.get("run_type") == "aggregate":
            if run.get("aggregate_name") == "median":
                medians[key] = run[counter]
        else:
            samples.setdefault(key, []).append(run[counter])
    values = {k: statistics.median(v) for k, v in samples.items()}
    values.update(medians)
    for key in values:
        if METRICS[key[0]][0] == "bytes_per_second":
            values[key] /= MEGABYTE
    return values, responses, errors, context


def size_order(size):
    digits = re.match(r"\d+", size)
    return int(digits.group()) if digits else 0


def fmt(value):
    if value >= 100:
        return f"{value:,.0f}"
    if value >= 10:
        return f"{value:.1f}"
    return f"{value:.2f}"


def fmt_ratio(ratio):
    return f"{ratio:.2f}x" if ratio < 10 else f"{ratio:,.0f}x"


def comparisons(values, responses):
    """Yields rows (case, message, pelmxml value, peer name, peer value, ratio, target, holds);
    the ratio says how many times pelmxml does better than the peer."""
    rows = []

    def better(case, a, b):
        more = METRICS[case][2]
        return a / b if more else b / a

    def add(case, layout, size, impl, peer, minimum, target_text, peer_key=None):
        mine = values.get((case, layout, size, impl))
        theirs = values.get(peer_key or (case, layout, size, peer))
        if mine is None or theirs is None:
            return
        ratio = better(case, mine, theirs)
        holds = "" if minimum is None else ("yes" if ratio >= minimum else "**no**")
        message = size if layout == "-" else f"{layout}, {size}"
        label = NAMES.get(peer, peer)
        if impl != "pelmxml":
            label = f"{label} (vs {NAMES.get(impl, impl)})"
        rows.append((case, message, mine, label, theirs, ratio, target_text, holds))

    order = list(METRICS)
    keys = sorted({(k[0], k[1], k[2]) for k in values},
                  key=lambda k: (order.index(k[0]), size_order(k[2]), k[1]))
    for case, layout, size in keys:
        if case == "Parse":
            add(case, layout, size, "pelmxml", "pugixml_utf8", 4, ">= 4x")
            add(case, layout, size, "pelmxml", "pugixml_utf16", 10, ">= 10x")
            add(case, layout, size, "pelmxml", "lt_count", 1 / 3, ">= 0.33x (within 3x)")
            add(case, layout, size, "pelmxml", "libxml2_sax2", None, "")
            add(case, layout, size, "pelmxml", "expat", None, "")
        elif case == "Dotted":
            add(case, layout, size, "pelmxml", "no_dots", 1 / 3, ">= 0.33x (within 3x)")
        elif case == "EndToEnd":
            add(case, layout, size, "pelmxml", "pugixml_utf8", 2, ">= 2x")
            add(case, layout, size, "pelmxml_lines", "pugixml_utf8", None, "")
        elif case == "Query":
            big = size_order(size) >= 16
            add(case, layout, size, "pelmxml", "pugixml_loop", 100 if big else None,
                ">= 100x" if big else "")
            add(case, layout, size, "pelmxml_warm", "pugixml_loop", None, "")
        elif case == "Build":
            big = size_order(size) >= 16
            add(case, layout, size, "pelmxml", "plain_appends", 0.5 if big else None,
                ">= 0.5x" if big else "")
        elif case == "Memory":
            add(case, layout, size, "pelmxml", "pugixml", None, "")
        elif case == "Receive":
            minimum = 1.5 if size == "1KB" else 2
            add(case, layout, size, "pelmxml", "pugixml_same", minimum, f">= {minimum:g}x")
            add(case, layout, size, "pelmxml", "rapidxml_same", None, "")
        elif case == "ReceiveNew":
            add(case, layout, size, "pelmxml", "pugixml_same", 1, ">= 1x")
            add(case, layout, size, "pelmxml", "rapidxml_same", None, "")
        elif case == "Send":
            add(case, layout, size, "pelmxml", "pugixml_same", 1.2, ">= 1.2x")
    # Lookups must not slow down with the table: the small table is the reference.
    small = values.get(("Keywords", "-", "10keys", "pelmxml"))
    large = values.get(("Keywords", "-", "30000keys", "pelmxml"))
    if small is not None and large is not None:
        ratio = small / large
        rows.append(("Keywords", "30000 keys", large, "10 keys", small, ratio,
                     ">= 0.67x (same time)", "yes" if ratio >= 2 / 3 else "**no**"))
    # Lookups grow at most logarithmically: the time per lookup, index built, from the small
    # message to the large one may grow as the logarithm of the number of Responses.
    one = values.get(("Query", "joined", "1MB", "pelmxml_warm"))
    sixteen = values.get(("Query", "joined", "16MB", "pelmxml_warm"))
    n_one = responses.get(("Query", "joined", "1MB", "pelmxml_warm"))
    n_sixteen = responses.get(("Query", "joined", "16MB", "pelmxml_warm"))
    if one and sixteen and n_one and n_sixteen and n_one > 1:
        allowed = math.log(n_sixteen) / math.log(n_one)
        growth = sixteen / one
        rows.append(("Query growth", "joined, 16MB vs 1MB", sixteen, "same lookups at 1MB", one,
                     allowed / growth, f">= 1x (log n allows {allowed:.2f}x, linear "
                     f"{n_sixteen / n_one:.0f}x; grew {growth:.2f}x)",
                     "yes" if growth <= allowed else "**no**"))
    for layout in ("normal", "joined"):
        for size in ("1MB", "16MB", "128MB"):
            mine = values.get(("Memory", layout, size, "pelmxml"))
            if mine is not None:
                rows.append(("Memory limit", f"{layout}, {size}", mine, "the limit", 2.5,
                             2.5 / mine, ">= 1x (2.5 bytes per input byte at most)",
                             "yes" if mine <= 2.5 else "**no**"))
    return rows


def cpu_model():
    """The processor's name, when this machine says it; the run is reported where it ran."""
    try:
        with open("/proc/cpuinfo", encoding="utf-8") as f:
            for line in f:
                if line.startswith("model name"):
                    return line.split(":", 1)[1].strip() + ", "
    except OSError:
        pass
    return ""


def markdown(values, responses, errors, context, chart):
    out = []
    when = context.get("date", "")
    cpus = context.get("num_cpus", "?")
    mhz = context.get("mhz_per_cpu", "?")
    load = context.get("load_avg", [])
    load_text = f", load average {load[0]:.1f} at the start" if load else ""
    out.append(f"Run of {when} on {cpu_model()}{cpus} CPUs at {mhz} MHz{load_text}; medians "
               "of the repetitions. MB = 2^20 bytes of the UTF-8 message; a ratio says how many "
               "times pelmxml does better than the peer (above 1: pelmxml is faster or smaller).")
    out.append("")
    if errors:
        out.append("Cases that failed: " + "; ".join(errors))
        out.append("")
    out.append("| Case | Message | pelmxml | Compared with | Its result | Ratio | Target | Holds |")
    out.append("|---|---|---:|---|---:|---:|---|---|")
    for case, message, mine, peer, theirs, ratio, target, holds in comparisons(values, responses):
        unit = METRICS.get(case.split()[0], (None, "", True))[1]
        if case == "Memory limit":
            unit = "bytes per input byte"
        out.append(f"| {case} | {message} | {fmt(mine)} {unit} | {peer} | {fmt(theirs)} | "
                   f"{fmt_ratio(ratio)} | {target} | {holds} |")
    out.append("")
    if chart:
        out.append(f"![Parse throughput by message size]({chart})")
        out.append("")
    out.append("<details><summary>Every case</summary>")
    out.append("")
    out.append("| Case | Layout | Size | Implementation | Median |")
    out.append("|---|---|---|---|---:|")
    order = list(METRICS)
    for key in sorted(values, key=lambda k: (order.index(k[0]), size_order(k[2]), k[1], k[3])):
        unit = METRICS[key[0]][1]
        out.append(f"| {key[0]} | {key[1]} | {key[2]} | {NAMES.get(key[3], key[3])} | "
                   f"{fmt(values[key])} {unit} |")
    out.append("")
    out.append("</details>")
    return "\n".join(out) + "\n"


def summary(values, responses, chart):
    rows = {(r[0], r[1], r[3]): r for r in comparisons(values, responses)}
    out = ["| Case | Message | pelmxml | Compared with | Ratio | Target |",
           "|---|---|---:|---|---:|---|"]
    for key in SUMMARY_ROWS:
        if key not in rows:
            continue
        case, message, mine, peer, _, ratio, target, _ = rows[key]
        out.append(f"| {case} | {message} | {fmt(mine)} {METRICS[case][1]} | {peer} | "
                   f"{fmt_ratio(ratio)} | {target} |")
    out.append("")
    if chart:
        out.append(f"![Parse throughput by message size]({chart})")
    return "\n".join(out) + "\n"


def replace_between(path, marks, text):
    with open(path, encoding="utf-8") as f:
        whole = f.read()
    begin, end = whole.find(marks[0]), whole.find(marks[1])
    if begin < 0 or end < begin:
        sys.exit(f"{path}: the markers {marks[0]} and {marks[1]} are missing")
    whole = whole[:begin + len(marks[0])] + "\n" + text + whole[end:]
    with open(path, "w", encoding="utf-8") as f:
        f.write(whole)


CHART_SERIES = [
    ("Parse", "pelmxml", "pelmxml Parse", "#1b7837"),
    ("EndToEnd", "pelmxml", "pelmxml from UTF-8", "#5aae61"),
    ("Parse", "pugixml_utf8", "pugixml UTF-8", "#2166ac"),
    ("Parse", "pugixml_utf16", "pugixml UTF-16", "#67a9cf"),
    ("Parse", "libxml2_sax2", "libxml2 SAX2", "#b2182b"),
    ("Parse", "expat", "expat", "#ef8a62"),
    ("Parse", "lt_count", '"<" count (bound)', "#999999"),
]


def svg_chart(values):
    """Grouped bars, one panel per layout, on a logarithmic MB/s axis."""
    layouts = ["normal", "joined"]
    sizes = sorted({k[2] for k in values if k[0] == "Parse"}, key=size_order)
    width, height = 980, 420
    left, top, bottom = 70, 40, 70
    panel_w = (width - left - 20) / len(layouts)
    plot_h = height - top - bottom
    series_values = [v for (case, impl, _, _) in CHART_SERIES
                     for k, v in values.items() if k[0] == case and k[3] == impl and v > 0]
    if not series_values or not sizes:
        return None
    low = 10 ** math.floor(math.log10(min(series_values)))
    high = 10 ** math.ceil(math.log10(max(series_values)))

    def y(v):
        return top + plot_h * (1 - (math.log10(v) - math.log10(low)) /
                               (math.log10(high) - math.log10(low)))

    parts = [f'<svg xmlns="http://www.w3.org/2000/svg" width="{width}" height="{height}" '
             f'font-family="sans-serif" font-size="12">',
             f'<rect width="{width}" height="{height}" fill="white"/>',
             f'<text x="{width / 2}" y="20" text-anchor="middle" font-size="14">'
             'Parse throughput by message size (MB/s of the UTF-8 message, log scale)</text>']
    decade = low
    while decade <= high:
        parts.append(f'<line x1="{left}" x2="{width - 20}" y1="{y(decade):.1f}" '
                     f'y2="{y(decade):.1f}" stroke="#dddddd"/>')
        parts.append(f'<text x="{left - 6}" y="{y(decade) + 4:.1f}" text-anchor="end">'
                     f'{decade:g}</text>')
        decade *= 10
    bar_w = panel_w / (len(sizes) * (len(CHART_SERIES) + 1.5))
    for p, layout in enumerate(layouts):
        x0 = left + p * panel_w
        if p > 0:
            parts.append(f'<line x1="{x0:.1f}" x2="{x0:.1f}" y1="{top}" y2="{top + plot_h}" '
                         'stroke="#888888"/>')
        parts.append(f'<text x="{x0 + panel_w / 2:.1f}" y="{height - bottom + 34}" '
                     f'text-anchor="middle" font-weight="bold">{layout} layout</text>')
        for s, size in enumerate(sizes):
            gx = x0 + s * panel_w / len(sizes) + bar_w * 0.75
            parts.append(f'<text x="{gx + bar_w * len(CHART_SERIES) / 2:.1f}" '
                         f'y="{height - bottom + 16}" text-anchor="middle">{size}</text>')
            for b, (case, impl, label, colour) in enumerate(CHART_SERIES):
                v = values.get((case, layout, size, impl))
                if not v:
                    continue
                bx = gx + b * bar_w
                parts.append(f'<rect x="{bx:.1f}" y="{y(v):.1f}" width="{bar_w * 0.9:.1f}" '
                             f'height="{top + plot_h - y(v):.1f}" fill="{colour}">'
                             f'<title>{html.escape(label)}, {layout}, {size}: {fmt(v)} MB/s</title></rect>')
    lx = left
    for case, impl, label, colour in CHART_SERIES:
        parts.append(f'<rect x="{lx}" y="{height - 18}" width="10" height="10" fill="{colour}"/>')
        parts.append(f'<text x="{lx + 14}" y="{height - 9}">{html.escape(label)}</text>')
        lx += 14 + 7.2 * len(label) + 14
    parts.append("</svg>")
    return "\n".join(parts) + "\n"


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("results", nargs="+")
    parser.add_argument("--markdown")
    parser.add_argument("--results", dest="results_file")
    parser.add_argument("--summary")
    parser.add_argument("--chart")
    args = parser.parse_args()

    values, responses, errors, context = load(args.results)
    if not values:
        sys.exit(f"{' '.join(args.results)}: no results")
    chart = svg_chart(values) if args.chart else None
    if chart:
        with open(args.chart, "w", encoding="utf-8") as f:
            f.write(chart)

    def chart_link(beside):
        """The chart's path as a link from a file in the folder of `beside`."""
        if not chart:
            return None
        return os.path.relpath(args.chart, os.path.dirname(os.path.abspath(beside)))

    if args.markdown:
        with open(args.markdown, "w", encoding="utf-8") as f:
            f.write(markdown(values, responses, errors, context, chart_link(args.markdown)))
    if args.results_file:
        replace_between(args.results_file, RESULT_MARKS,
                        markdown(values, responses, errors, context, chart_link(args.results_file)))
    if args.summary:
        replace_between(args.summary, SUMMARY_MARKS,
                        summary(values, responses, chart_link(args.summary)))
    if not (args.markdown or args.results_file or args.summary):
        sys.stdout.write(markdown(values, responses, errors, context, None))
    if errors:
        sys.exit("failed cases: " + "; ".join(errors))


if __name__ == "__main__":
    main()
