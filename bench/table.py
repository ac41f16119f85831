"""Gathers the figures that the benchmarks print, lines "figure KEY VALUE [REFERENCE]" (the
bare reference of the same run: the ratio's denominator, or beside a bound the floor that the
same work costs without the program), into one Markdown table of the
goals, with a line on the machine and its load.
  bench/table.py < OUTPUT"""
import os
import sys

# key, figure, unit, goal: "at most", "under" or "at least" a bound, or a ratio to the bare
# reference "at most" a bound
FIGURES = [
    ("idle_on_daemon", "daemon at rest, unit on (after the start-up power-on)", "%",
     "at most", 0.5),
    ("idle_on_simulator", "the chip simulator meanwhile", "%", "at most", 2),
    ("idle_standby_daemon", "daemon at rest, network standby", "%", "at most", 0.1),
    ("pss_daemon", "daemon's proportional memory (PSS)", "MiB", "under", 4),
    ("audio_change_median", "a stored and applied audio change (`OUTPUT5` volume) / bare "
     "echo, median", "us", "ratio", 20),
    ("pipelined_lines", "pipelined lines on one connection", "/s", "at least", 200000),
    ("text_round_trip_median", "text round trip / bare echo, under load, median", "us",
     "ratio", 1.3),
    ("text_round_trip_mean", "text round trip / bare echo, under load, mean", "us", "ratio",
     1.3),
    ("web_system_read", "web read of the system group / bare websocket echo", "us", "ratio",
     3),
    ("push_20_pages_p99", "a push reaching 20 logged-in pages, 99th percentile / bare "
     "broadcast server", "ms", "ratio", 1.5),
]


def number(value):
    if value >= 100:
        return f"{value:,.0f}"
    return f"{value:.3g}"


def read_figures(lines):
    figures = {}
    for line in lines:
        fields = line.split()
        if len(fields) in (3, 4) and fields[0] == "figure":
            try:
                figures[fields[1]] = [float(field) for field in fields[2:]]
            except ValueError:
                pass
    return figures


def row(figure, unit, kind, bound, measured):
    ratio = kind == "ratio"
    goal = f"at most {bound}x" if ratio else f"{kind} {number(bound)} {unit}"
    if not measured or (ratio and (len(measured) < 2 or measured[1] <= 0)):
        return f"| {figure} | not measured | | {goal} | |"
    value = measured[0]
    shown = f"{number(value)} {unit}"
    reference = f"{number(measured[1])} {unit}" if len(measured) > 1 else ""
    if ratio:
        value /= measured[1]
        shown += f" ({value:.2f}x)"
    if kind == "at least":
        met = "yes" if value >= bound else f"no: {number(bound / value)}x short"
    elif kind == "under":
        met = "yes" if value < bound else f"no: {number(value / bound)}x over"
    else:
        met = "yes" if value <= bound else f"no: {number(value / bound)}x over"
    return f"| {figure} | {shown} | {reference} | {goal} | {met} |"


def machine():
    model = "unknown processor"
    with open("/proc/cpuinfo") as f:
        for line in f:
            if line.startswith("model name"):
                model = line.split(":", 1)[1].strip()
                break
    loads = ", ".join(f"{load:.1f}" for load in os.getloadavg())
    return f"{os.cpu_count()} cores of {model}; load average {loads} (1, 5, 15 min) at the end"


def main():
    figures = read_figures(sys.stdin)
    print("| figure | measured | bare reference | goal | met |")
    print("|---|---|---|---|---|")
    for key, figure, unit, kind, bound in FIGURES:
        print(row(figure, unit, kind, bound, figures.get(key)))
    print()
    print(machine())


if __name__ == "__main__":
    main()
