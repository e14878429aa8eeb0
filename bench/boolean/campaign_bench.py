"""Time of the Booleans of the seeded campaign (tests/python/boolean_campaign.py):
the median, the 90th percentile and the slowest of fuse, cut and intersect
over the campaign's pairs, overall and per family. Only the Boolean calls
are timed; the checks of the campaign do not run.

Run against a built module:
    PYTHONPATH=build/python .venv/bin/python bench/boolean/campaign_bench.py [--cases N] [--seed S]
"""

import argparse
import os
import statistics
import sys
import time
from collections import defaultdict

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "tests", "python"))

import boolean_campaign as campaign  # noqa: E402


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--cases", type=int, default=300)
    parser.add_argument("--seed", type=int, default=1)
    args = parser.parse_args()
    times = defaultdict(list)
    for index in range(args.cases):
        case = campaign.make_case(args.seed, index)
        try:
            a, b = case.a.build(), case.b.build()
        except ValueError:
            continue
        for op in campaign.OPERATIONS:
            start = time.perf_counter()
            campaign.run_operation(op, a, b)
            times[case.family].append(time.perf_counter() - start)
    every = sorted(t for family in times.values() for t in family)

    def line(name, values):
        values = sorted(values)
        p90 = values[min(len(values) - 1, int(0.9 * len(values)))]
        return (f"{name:<20} {len(values):>6} {1e3 * statistics.median(values):>10.2f} {1e3 * p90:>10.2f} "
                f"{1e3 * values[-1]:>10.1f}")

    print(f"{'family':<20} {'calls':>6} {'median ms':>10} {'p90 ms':>10} {'max ms':>10}")
    for family in sorted(times):
        print(line(family, times[family]))
    print(line("all", every))


if __name__ == "__main__":
    main()
