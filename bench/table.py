"""Gathers the figures that the benchmarks print, lines "figure KEY VALUE ...", into one
Markdown table of the goals, with a line on the machine and its load.
  bench/table.py < OUTPUT

What follows a figure's key depends on its kind:
  a bound ("at most", "under", "at least"): the value, then what the same run measured beside it
    without the program where there is such a floor;
  "floor plus": the value, the floor it is held to (plus the bound), and a lower floor shown
    beside it;
  "ratio": the median of the rounds' ratios to the bare reference, the lowest and the highest
    of them, and the daemon's and the reference's statistic over all the rounds' samples."""
import math
import os
import sys

# key, figure, unit, kind, bound, what the reference is
FIGURES = [
    ("idle_on_daemon", "daemon at rest, unit on (after the start-up power-on)", "%",
     "floor plus", 0.5, "one-exchange floor (K = 1), wake floor (K = 0)"),
    ("idle_on_simulator", "the chip simulator meanwhile", "%", "at most", 1,
     "one-exchange floor's server"),
    ("idle_standby_daemon", "daemon at rest, network standby", "%", "at most", 0.1, ""),
    ("ducking_passes_per_second", "ducking passes a second", "/s", "within", (98, 102), ""),
    ("ducking_exchanges_per_pass", "bus exchanges a ducking pass, median", "", "at most", 1,
     "the most in a pass"),
    ("ducking_calls_per_pass", "system calls a ducking pass, median", "", "at most", 4,
     "the most in a pass"),
    ("pss_daemon", "daemon's proportional memory (PSS)", "MiB", "under", 4, ""),
    ("audio_change_median", "a stored and applied audio change (`OUTPUT5` volume) / bare "
     "echo, median", "us", "ratio", 20, ""),
    ("pipelined_status", "pipelined status queries (`PWSTA`) on one connection", "/s",
     "at least", 200000, ""),
    ("pipelined_stores", "a pipelined volume change (`OUTPUT5`), stored with one synced write / "
     "a synced write on the same file system, median", "us", "ratio", 2, ""),
    ("text_round_trip_median", "text round trip / bare echo, median", "us", "ratio", 1.3, ""),
    ("text_round_trip_mean", "text round trip / bare echo, mean", "us", "ratio", 1.3, ""),
    ("web_system_read", "web read of the system group / bare websocket echo, median", "us",
     "ratio", 3, ""),
    ("push_20_pages_p99", "a push reaching 20 logged-in pages, 99th percentile / bare "
     "broadcast server", "ms", "ratio", 1.5, ""),
]


def number(value):
    if value >= 100:
        return f"{value:,.0f}"
    return f"{value:.3g}"


def read_figures(lines):
    figures = {}
    for line in lines:
        fields = line.split()
        if len(fields) >= 3 and fields[0] == "figure":
            try:
                figures[fields[1]] = [float(field) for field in fields[2:]]
            except ValueError:
                pass
    return figures


def goal_text(unit, kind, bound):
    if kind == "ratio":
        return f"at most {bound}x"
    if kind == "floor plus":
        return f"at most the one-exchange floor + {bound} points"
    if kind == "within":
        return f"{number(bound[0])} to {number(bound[1])} {unit}"
    return f"{kind} {number(bound)} {unit}".rstrip()


def met_text(value, kind, bound, limit):
    if kind == "at least":
        return "yes" if value >= limit else f"no: {limit / value:.2f}x short"
    if kind == "within":
        return "yes" if bound[0] <= value <= bound[1] else "no"
    if kind == "under":
        return "yes" if value < limit else f"no: {value / limit:.2f}x over"
    return "yes" if value <= limit else f"no: {value / limit:.2f}x over"


def row(key, figure, unit, kind, bound, what, measured):
    goal = goal_text(unit, kind, bound)
    needed = {"ratio": 5, "floor plus": 2}.get(kind, 1)
    if not measured or len(measured) < needed or any(math.isnan(v) for v in measured[:needed]):
        return f"| {figure} | not measured | | {goal} | |"
    value = measured[0]
    suffix = f" {unit}" if unit else ""
    shown = f"{number(value)}{suffix}"
    reference = ""
    limit = bound
    if kind == "ratio":
        ratio, lowest, highest, daemon, bare = measured[:5]
        shown = f"{ratio:.2f}x (rounds {lowest:.2f}x to {highest:.2f}x): {number(daemon)} {unit}"
        reference = f"{number(bare)} {unit}"
        value = ratio
    elif kind == "floor plus":
        limit = measured[1] + bound
        floors = [f"{number(v)}{suffix}" for v in measured[1:] if not math.isnan(v)]
        reference = ", ".join(floors) + f" ({what})"
    elif len(measured) > 1:
        reference = f"{number(measured[1])}{suffix} ({what})"
    return f"| {figure} | {shown} | {reference} | {goal} | {met_text(value, kind, bound, limit)} |"


def machine(start):
    model = "unknown processor"
    with open("/proc/cpuinfo") as f:
        for line in f:
            if line.startswith("model name"):
                model = line.split(":", 1)[1].strip()
                break
    loads = ", ".join(f"{load:.1f}" for load in os.getloadavg())
    started = ", ".join(f"{load:.1f}" for load in start) + " at the start, " if start else ""
    return (f"{os.cpu_count()} cores of {model}; load average (1, 5, 15 min) {started}{loads} "
            "at the end")


def main():
    figures = read_figures(sys.stdin)
    print("| figure | measured | bare reference | goal | met |")
    print("|---|---|---|---|---|")
    for key, figure, unit, kind, bound, what in FIGURES:
        print(row(key, figure, unit, kind, bound, what, figures.get(key)))
    print()
    print(machine(figures.get("load_start")))


if __name__ == "__main__":
    main()
