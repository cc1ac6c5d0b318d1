"""Turns the benchmark results into the tables of BENCHMARKS.md and the plot.

    report.py BUILD_DIR WINDOWS_BUILD_DIR [--write BENCHMARKS.md PNG]

Reads the JSON files that scripts/bench.sh left in BUILD_DIR/bench (the
timings, and the instruction counts callgrind took of one pass each), prints
the tables in Markdown, and with --write puts them between the figure
markers of BENCHMARKS.md and draws the parser plot into PNG. Exits with 1 if
the parsers did not read the same events.
"""
import json
import os
import platform
import subprocess
import sys

START = "<!-- figures: written by scripts/bench.sh -->"
END = "<!-- end of figures -->"


def medians(path):
    with open(path) as f:
        runs = json.load(f)["benchmarks"]
    return {r["run_name"]: r for r in runs if r.get("aggregate_name") == "median"}


def command_line(argv):
    try:
        out = subprocess.run(argv, capture_output=True, text=True, check=False).stdout
    except OSError:
        return "not installed"
    return out.splitlines()[0].strip() if out else "not installed"


def package_version(name):
    return command_line(["dpkg-query", "-W", "-f=${Version}", name])


def cpu_model():
    with open("/proc/cpuinfo") as f:
        for line in f:
            if line.startswith("model name"):
                return line.split(":", 1)[1].strip()
    return platform.processor()


def memory_total():
    with open("/proc/meminfo") as f:
        for line in f:
            if line.startswith("MemTotal"):
                return "%.1f GiB" % (int(line.split()[1]) / 1024 / 1024)
    return "?"


def table(header, rows):
    lines = ["| " + " | ".join(header) + " |", "|" + "---|" * len(header)]
    lines += ["| " + " | ".join(str(c) for c in row) + " |" for row in rows]
    return "\n".join(lines)


def views_tables(bench):
    """The views' table: whole runs of each view to a file, against the floor."""
    views = medians(os.path.join(bench, "views.json"))
    with open(os.path.join(bench, "views_instructions.json")) as f:
        counts = {(c["what"], c["view"], c["facts"]): c for c in json.load(f)}
    out = ["### Views: whole runs of a typed session to a file\n",
           "101 reads of 128 records, standard output a regular file; medians of the repetitions, "
           "instructions from one run each.\n"]
    rows = []
    default = views["BM_ViewRun/view:0/facts:0"]
    cases = [(0, 0, "default"), (1, 0, "--detail, a console's facts (via=console)"),
             (1, 1, "--detail, a terminal's facts (protocol, bytes)"), (2, 0, "--json, a console's facts (via=console)"),
             (2, 1, "--json, a terminal's facts (protocol, bytes)")]
    for view, facts, label in cases:
        name = "view:%d/facts:%d" % (view, facts)
        run, floor = views["BM_ViewRun/" + name], views["BM_ViewFloor/" + name]
        key = ["default", "detail", "json"][view]
        ci_run, ci_floor = counts[("run", key, facts)], counts[("floor", key, facts)]
        rows.append([label, "%.1f" % run["bytes_a_record"], "%.0f" % (run["items_per_second"] / 1e3),
                     "%.0f" % (floor["items_per_second"] / 1e3),
                     "%.2fx" % (default["items_per_second"] / run["items_per_second"]),
                     "%.1f" % (run["bytes_per_second"] / 1e6),
                     "%.0f" % (ci_run["instructions"] / ci_run["records"]),
                     "%.0f" % (ci_floor["instructions"] / ci_floor["records"])])
    out.append(table(["view", "bytes a record", "thousand records/s", "floor: same bytes a line a wprintf, "
                      "thousand records/s", "time a record over the default's", "MB/s",
                      "instructions a record", "floor's instructions a record"], rows))
    return "\n".join(out)


def main():
    build, windows = sys.argv[1], sys.argv[2]
    write = sys.argv[4:6] if len(sys.argv) > 5 and sys.argv[3] == "--write" else None
    bench = os.path.join(build, "bench")
    parser = medians(os.path.join(bench, "input_parser.json"))
    report = medians(os.path.join(bench, "report_path.json"))
    with open(os.path.join(bench, "end_to_end.json")) as f:
        e2e = json.load(f)

    with open(os.path.join(bench, "instructions.json")) as f:
        counts = {(c["parser"], c["stream"]): c for c in json.load(f)}

    streams = [("text", "text-heavy"), ("sequences", "sequence-heavy"), ("kitty", "kitty keys")]
    parsers = [("tamsel", "tamsel, as the reader runs it"),
               ("libtermkey", "libtermkey, xterm terminfo + CSI driver"),
               ("libtermkey_csi_only", "libtermkey, CSI driver alone")]
    facts_kept = ("tamsel_facts", "tamsel, as the reader runs it for a view, facts kept")
    loop_only = ("tamsel_parser_loop", "tamsel's parse loop alone, no queue")
    kinds = ["key", "key_release", "mouse_press", "mouse_release", "mouse_motion", "mouse_drag", "mouse_wheel",
             "focus", "no_records", "other"]

    def run(p, s):
        return parser.get(p + "/" + s)

    checked = sorted({name.split("/", 1)[1] for name in parser if name.startswith("tamsel/")})
    same = all(run("tamsel", s)["n_other"] == 0 for s in checked)
    for s in checked:
        ours = run("tamsel", s)
        for p, _ in parsers[1:]:
            if run(p, s) is not None:
                same = same and all(run(p, s)["n_" + k] == ours["n_" + k] for k in kinds)
    out = []

    out.append("### Machine\n")
    out.append(table(["what", "here"], [
        ["processors (`nproc`)", os.cpu_count()],
        ["model (/proc/cpuinfo)", cpu_model()],
        ["memory", memory_total()],
        ["kernel", platform.release()],
        ["g++", command_line(["g++", "--version"])],
        ["clang++", command_line(["clang++", "--version"])],
        ["i686-w64-mingw32-g++", command_line(["i686-w64-mingw32-g++", "--version"])],
        ["glibc", " ".join(platform.libc_ver())],
        ["libtermkey", package_version("libtermkey1")],
        ["Google Benchmark", package_version("libbenchmark-dev")],
        ["valgrind", command_line(["valgrind", "--version"])],
    ]))

    out.append("\n### Streams\n")
    rows = []
    for s, label in streams:
        ours, floor = run("tamsel", s), run("memchr_floor", s)
        events = sum(ours["n_" + k] for k in kinds)
        rows.append([label + " (`%s`)" % s, "%d" % ours["stream_bytes"], "%d" % events,
                     "%.2f" % (ours["stream_bytes"] / events), "%.1f %%" % (100.0 * floor["escapes"] / events)])
    out.append(table(["stream", "bytes", "events", "bytes an event", "events that are escape sequences"], rows))

    out.append("\n### Parser throughput\n")
    out.append("Medians of the repetitions, all taken in turn in one run; instructions from one pass each.\n")
    rows = []
    plotted = []
    for s, label in streams:
        ours = run("tamsel", s)

        def counted_row(p, plabel):
            r, c = run(p, s), counts[(p, s)]
            rows.append([label, plabel, "%.1f" % (r["bytes_per_second"] / 1e6), "%.1f" % (r["events"] / 1e6),
                         "%.2fx" % (ours["events"] / r["events"]),
                         "%.1f" % (c["instructions"] / c["bytes"]),
                         "%.2fx" % (c["instructions"] / counts[("tamsel", s)]["instructions"])])
            return r

        for p, plabel in parsers:
            if run(p, s) is None:
                continue
            r = counted_row(p, plabel)
            plotted.append((s, p, r["bytes_per_second"] / 1e6, r["events"] / 1e6))
            if p == "tamsel":
                counted_row(*facts_kept)
        r = run(loop_only[0], s)
        rows.append([label, loop_only[1], "%.1f" % (r["bytes_per_second"] / 1e6), "%.1f" % (r["events"] / 1e6),
                     "%.2fx" % (ours["events"] / r["events"]), "", ""])
        floor = run("memchr_floor", s)
        rows.append([label, "floor: memchr for ESC", "%.1f" % (floor["bytes_per_second"] / 1e6), "", "", "", ""])
    out.append(table(["stream", "parser", "MB/s", "million events/s", "tamsel's events/s over this",
                      "instructions a byte", "its instructions over tamsel's"], rows))

    out.append("\n### Where the time goes on the sequence-heavy stream\n")
    out.append("Its inputs as they come, the same inputs grouped by kind, and each kind alone, "
               "against libtermkey's CSI driver; nanoseconds an event from the medians.\n")
    whole = sum(run("tamsel", "sequences")["n_" + k] for k in kinds)
    rows = []
    parts = [("sequences", "as they come"), ("sequences_by_kind", "grouped by kind"),
             ("sequences_text", "7-bit text alone"), ("sequences_utf8", "UTF-8 characters alone"),
             ("sequences_sgr_mouse", "SGR mouse reports alone"),
             ("sequences_csi_final", "CSI X keys and focus reports alone"),
             ("sequences_csi_numbers", "CSI keys with numbers alone"), ("sequences_ss3", "SS3 keys alone")]
    for s, label in parts:
        ours, theirs = run("tamsel", s), run("libtermkey_csi_only", s)
        events = sum(ours["n_" + k] for k in kinds)
        rows.append([label, "%d" % events, "%.1f %%" % (100.0 * events / whole), "%.1f" % (1e9 / ours["events"]),
                     "%.1f" % (1e9 / theirs["events"]), "%.2fx" % (ours["events"] / theirs["events"])])
    ours = run(loop_only[0], "sequences")
    rows.append(["as they come, tamsel's parse loop alone", "%d" % whole, "100.0 %", "%.1f" % (1e9 / ours["events"]),
                 "%.1f" % (1e9 / run("libtermkey_csi_only", "sequences")["events"]),
                 "%.2fx" % (ours["events"] / run("libtermkey_csi_only", "sequences")["events"])])
    out.append(table(["inputs", "events", "of the stream's", "tamsel ns an event", "libtermkey ns an event",
                      "tamsel's events/s over libtermkey's"], rows))

    for s, label in streams:
        present = [(p, plabel) for p, plabel in parsers if run(p, s) is not None]
        out.append("\n### Events per kind, %s stream, same bytes\n" % label)
        out.append(table(["kind"] + [plabel for _, plabel in present],
                         [[k] + ["%d" % run(p, s)["n_" + k] for p, _ in present] for k in kinds]))

    out.append("\n### Report path: one batch of 128 mixed records\n")
    rows = []
    for sink, arg in (("/dev/null", "0"), ("pipe, drained by a thread", "1")):
        r = report["BM_ReportPath/pipe:" + arg]
        rows.append([sink, "%.1f" % r["dispatch_us"], "%.1f" % r["bare_us"], "%+.1f %%" % r["overhead_pct"]])
    out.append(table(["standard output", "DispatchInputRecord, us/batch", "bare wprintf, us/batch",
                      "difference (median of the runs)"], rows))

    out.append("\n" + views_tables(bench))

    out.append("\n### End to end on a pseudo-terminal\n")
    k, b = e2e["key_to_line"], e2e["batch_to_lines"]
    out.append(table(["measure", "samples", "median us", "p99 us", "min us", "max us"], [
        ["key bytes written -> its report read back", k["samples"], k["median_us"], k["p99_us"],
         k["min_us"], k["max_us"]],
        ["64 keys (128 records) written -> 128th line read back", b["samples"], b["median_us"], b["p99_us"],
         b["min_us"], b["max_us"]],
    ]))

    out.append("\n### Memory\n")
    out.append(table(["measure", "tamsel", "stdio-only program"], [
        ["malloc calloc realloc free, one run of 101 keys (LD_PRELOAD counter)",
         e2e["allocations_tamsel"], e2e["allocations_stdio_baseline"]],
        ["peak resident memory of that run (getrusage of the child), counter loaded",
         "%d KiB" % e2e["peak_rss_kib_preloaded_tamsel"], "%d KiB" % e2e["peak_rss_kib_preloaded_stdio_baseline"]],
        ["peak resident memory, largest of the %d measured runs, no counter" % e2e["runs"],
         "%d KiB" % e2e["peak_rss_kib"], ""],
    ]))

    out.append("\n### Executable sizes\n")
    rows = []
    for label, path in (("host ELF x86-64, Release", os.path.join(build, "apps/tamsel/tamsel")),
                        ("host ELF x86-64, Release", os.path.join(build, "apps/tamsel_nomouse/tamsel_nomouse")),
                        ("Windows PE32 i386", os.path.join(windows, "apps/tamsel/tamsel.exe")),
                        ("Windows PE32 i386", os.path.join(windows, "apps/tamsel_nomouse/tamsel_nomouse.exe"))):
        size = os.path.getsize(path)
        rows.append([label, os.path.basename(path), "%d" % size, "%.1f" % (size / 1024)])
    out.append(table(["platform", "file", "bytes", "KiB"], rows))

    text = "\n".join(out) + "\n"
    print(text)
    if not same:
        print("the parsers did not read the same events", file=sys.stderr)
        return 1

    if write:
        doc, png = write
        with open(doc) as f:
            current = f.read()
        head, rest = current.split(START, 1)
        _, tail = rest.split(END, 1)
        with open(doc, "w") as f:
            f.write(head + START + "\n\n" + text + "\n" + END + tail)
        plot(plotted, streams, parsers, png)
    return 0


def plot(plotted, streams, parsers, png):
    import matplotlib
    matplotlib.use("Agg")
    import matplotlib.pyplot as plt

    colours = {"tamsel": "#1f77b4", "libtermkey": "#d62728", "libtermkey_csi_only": "#ff9896"}
    fig, axes = plt.subplots(1, len(streams), figsize=(12, 4.2), sharey=False)
    for ax, (s, label) in zip(axes, streams):
        rows = [r for r in plotted if r[0] == s]
        ours = [r for r in rows if r[1] == "tamsel"][0][3]
        y = list(range(len(rows)))
        ax.barh(y, [r[3] for r in rows], color=[colours[r[1]] for r in rows])
        ax.set_yticks(y, [dict(parsers)[r[1]].replace(", ", ",\n", 1) for r in rows])
        ax.invert_yaxis()
        ax.set_xlabel("million events/s")
        ax.set_title("%s stream" % label)
        for i, r in enumerate(rows):
            note = "" if r[1] == "tamsel" else "  (tamsel %.2fx)" % (ours / r[3])
            ax.text(r[3] + ours * 0.02, i, "%.1f%s" % (r[3], note), va="center", fontsize=9)
        ax.set_xlim(0, ours * 1.5)
    fig.suptitle("Terminal input parsing, same bytes, same run")
    fig.tight_layout()
    fig.savefig(png, dpi=100)


if __name__ == "__main__":
    sys.exit(main())
