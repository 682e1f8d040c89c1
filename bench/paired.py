#!/usr/bin/env python3
"""Two or more builds of a benchmark program, run in turn on one pinned core, round after round,
so that a change is measured against the build before it under the same machine load.

Prints each row's median over the rounds per build, and for each pelmxml row its median ratio to
the pugixml row of the same run (the peer is the control: a shift that moves both is the machine).

  python3 bench/paired.py --cpu 7 --rounds 5 --filter 'ReceiveNew' before/pelmxml_small_bench \
      build/bench/bench/pelmxml_small_bench
"""
import argparse
import json
import statistics
import subprocess


def run(program, cpu, pattern, min_time):
    out = subprocess.run(
        ["taskset", "-c", str(cpu), program, "--benchmark_filter=" + pattern,
         "--benchmark_min_time=" + str(min_time), "--benchmark_format=json"],
        check=True, capture_output=True, text=True).stdout
    rows = {}
    for row in json.loads(out)["benchmarks"]:
        # The small-message rows count a message; the others give their real time.
        rows[row["name"]] = row.get("us_per_message", row["real_time"])
    return rows


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--cpu", type=int, default=2)
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--filter", default=".")
    parser.add_argument("--min-time", type=float, default=0.2)
    parser.add_argument("programs", nargs="+")
    args = parser.parse_args()

    seen = {program: {} for program in args.programs}
    for _ in range(args.rounds):
        for program in args.programs:
            rows = run(program, args.cpu, args.filter, args.min_time)
            for name, value in rows.items():
                seen[program].setdefault(name, []).append(value)
                peer = name.rsplit("/", 1)[0] + "/pugixml_same"
                if name.endswith("/pelmxml") and peer in rows:
                    seen[program].setdefault(name + " vs pugixml", []).append(rows[peer] / value)

    names = list(seen[args.programs[0]])
    width = max(len(name) for name in names)
    print(" " * width, *("%12s" % ("build %d" % (k + 1)) for k in range(len(args.programs))))
    for name in names:
        cells = []
        for program in args.programs:
            values = seen[program].get(name)
            cells.append("%12.3f" % statistics.median(values) if values else "%12s" % "-")
        print(name.ljust(width), *cells)


if __name__ == "__main__":
    main()
