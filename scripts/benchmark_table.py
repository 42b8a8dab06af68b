"""Prints the speed table of framework/filters/README.md from the JSON of scripts/benchmarks,
then the issue's targets as ratios (ours against ImageMagick and libvips, all cores against one);
and the whole-scan row of README.md's speed section (--whole-scan: that alone).

Each program runs pinned to one core, on five cores and on all of them: ours with one thread
and with every core it has, ImageMagick (read time taken off) and libvips (a plain copy taken
off) with as many threads as it has cores; with a run of the former code (scripts/benchmarks
--before REV), its one-thread figure beside them. All the median of five repetitions, in
megapixels per second of the shared 6000 x 4000 picture. --write README puts the table and
its verdicts between the README's markers.
"""
import json
import os
import re
import sys

# (label, program, our benchmark with {bits}, ImageMagick's, libvips', what they do[, the
# program whose run measured the outside tools, when another one did])
ROWS = [
    ("grain reduction, level 1", "korvex_grain_benchmark", "BM_VuvuR/threads:{t}/bits:{b}/level:1",
     "BM_ImageMagickEnhance/bits:{b}", "BM_VipsMedian3x3/bits:{b}", "-enhance / rank 3x3"),
    ("grain reduction, level 2", "korvex_grain_benchmark", "BM_VuvuR/threads:{t}/bits:{b}/level:2",
     "BM_ImageMagickEnhance/bits:{b}", "BM_VipsMedian3x3/bits:{b}", "-enhance / rank 3x3"),
    ("image dust, photo, level 1", "korvex_dustscratch_benchmark", "BM_Vora2/threads:{t}/bits:{b}/text:0",
     "BM_ImageMagickMedian5x5/bits:{b}", "BM_VipsMedian5x5/bits:{b}", "median 5x5 / rank 5x5"),
    ("image dust, text, level 1", "korvex_dustscratch_benchmark", "BM_Vora2/threads:{t}/bits:{b}/text:1",
     "BM_ImageMagickMedian5x5/bits:{b}", "BM_VipsMedian5x5/bits:{b}", "median 5x5 / rank 5x5"),
    ("unsharp mask, print", "korvex_unsharp_benchmark", "BM_Ausm/threads:{t}/bits:{b}/film:0",
     "BM_ImageMagickUnsharp/bits:{b}", "BM_VipsSharpen/bits:{b}", "-unsharp 0x2+1.5 / sharpen"),
    ("pre-filter + unsharp mask, film", "korvex_unsharp_benchmark", "BM_Ausm/threads:{t}/bits:{b}/film:1",
     "BM_ImageMagickUnsharp/bits:{b}", "BM_VipsSharpen/bits:{b}", "-unsharp 0x2+1.5 / sharpen"),
    ("descreen 1 x 1", "korvex_descreen_benchmark", "BM_Moire/threads:{t}/bits:{b}/reduce:1",
     "BM_ImageMagickGaussianBlur/bits:{b}", "BM_VipsGaussBlur/bits:{b}", "-gaussian-blur 0x1.5 / gaussblur"),
    ("descreen 2 x 2", "korvex_descreen_benchmark", "BM_Moire/threads:{t}/bits:{b}/reduce:2",
     "BM_ImageMagickHalve/bits:{b}", "BM_VipsHalve/bits:{b}", "-resize 50% / resize 0.5"),
    ("Quenby (infrared dust removal)", "quenby_benchmark", "BM_Vora1Execute/threads:{t}/bits:{b}",
     "BM_ImageMagickMedian5x5/bits:{b}", "BM_VipsMedian5x5/bits:{b}", "median 5x5 / rank 5x5",
     "korvex_dustscratch_benchmark"),
    ("Tamrel analysis", "tamrel_benchmark", "BM_Analysis/threads:{t}/bits:{b}",
     "BM_ImageMagickAutoLevel/bits:{b}", "BM_VipsStats/bits:{b}", "-auto-level / stats"),
    ("Tamrel apply", "tamrel_benchmark", "BM_Apply/threads:{t}/bits:{b}",
     "BM_ImageMagickColorMatrix/bits:{b}", "BM_VipsRecomb/bits:{b}", "-color-matrix / recomb"),
    ("Wexlow, positive", "wexlow_benchmark", "BM_DoAgFunc/threads:{t}/negative:0",
     "BM_ImageMagickContrastStretch/bits:{b}", "BM_VipsPercent/bits:{b}",
     "-contrast-stretch / percent"),
    ("Wexlow, negative", "wexlow_benchmark", "BM_DoAgFunc/threads:{t}/negative:1",
     "BM_ImageMagickContrastStretch/bits:{b}", "BM_VipsPercent/bits:{b}",
     "-contrast-stretch / percent"),
    ("tone analysis, recognition", "korvex_toneanalysis_benchmark",
     "BM_DocumentTypeRecognize/threads:{t}/bits:{b}", "BM_ImageMagickEqualize/bits:{b}",
     "BM_VipsHistFind/bits:{b}", "-equalize / hist_find"),
    ("tone analysis, tables", "korvex_toneanalysis_benchmark",
     "BM_AdaptiveGammaGenerate/threads:{t}/bits:{b}", "BM_ImageMagickEqualize/bits:{b}",
     "BM_VipsHistFind/bits:{b}", "-equalize / hist_find"),
]


def load(path):
    if not os.path.exists(path):
        return []
    with open(path) as f:
        try:
            return json.load(f).get("benchmarks", [])
        except ValueError:  # a run stopped while writing
            return []


# The passes of each program: pinned to one core, on five cores, on all of them.
PASSES = ("one", "five", "all")


def load_pass(results, program, part):
    """A pass's entries: the whole run's, overridden by later --ours or --outside runs."""
    files = [os.path.join(results, "%s.%s%s.json" % (program, part, extra))
             for extra in ("", ".ours", ".outside")]
    files = sorted((f for f in files if os.path.exists(f)), key=os.path.getmtime)
    merged = {}
    for f in files:
        for e in load(f):
            merged[e["name"]] = e
    return list(merged.values())


def ours(entries, name):
    for e in entries:
        if e.get("aggregate_name") == "median" and e["run_name"].startswith(name + "/"):
            return 1.0 / e["per_MP"] if e.get("per_MP") else None
    return None


# An outside figure stopped at the run's time limit (BENCH_OUTSIDE_LIMIT).
TIMED_OUT = "not measured"


def outside(entries, name):
    for e in entries:
        if re.fullmatch(re.escape(name) + r"(/iterations:1)?(/manual_time)?", e["name"]):
            if "per_MP" not in e:
                if e.get("error_message", "").startswith(TIMED_OUT):
                    return TIMED_OUT
                return None
            return 1.0 / e["per_MP"] if e["per_MP"] > 0 else None
    return None


def fmt(v):
    if v == TIMED_OUT:
        return "n.m."
    return "-" if v is None else ("%.0f" % v if v >= 100 else "%.1f" % v)


def figure(v):
    return None if v == TIMED_OUT else v


def ratio(a, b):
    a, b = figure(a), figure(b)
    return None if a is None or not b else a / b


def fmt_ratio(r):
    return "-" if r is None else "%.1f" % r


def machine(results):
    runs = {}
    for part in ("all", "ours", "outside"):
        path = os.path.join(results, "machine-%s.txt" % part)
        if os.path.exists(path):
            with open(path) as f:
                runs[part] = [l.strip() for l in f]
    return runs


def rows(results):
    """Every (label, bits, what, figures) of the table, figures by column."""
    out = []
    for label, program, our, im, vips, what, *measured in ROWS:
        former = load(os.path.join(results, program + ".before.json"))
        passes = {p: load_pass(results, program, p) for p in PASSES}
        tools = {p: load_pass(results, measured[0] if measured else program, p) for p in PASSES}
        for bits in ([16] if program == "wexlow_benchmark" else [8, 16]):
            f = {"before": ours(former, our.format(t=1, b=bits))}
            for p in PASSES:
                f["ours " + p] = ours(passes[p], our.format(t=1 if p == "one" else 0, b=bits))
                f["im " + p] = outside(tools[p], im.format(b=bits))
                f["vips " + p] = outside(tools[p], vips.format(b=bits))
            out.append((label, bits, what, f))
    return out


def table(results):
    """The table's text, its verdicts and the run's conditions, as lines."""
    runs = machine(results)
    cores = int(next(iter(runs.values()))[4]) if runs else len(os.sched_getaffinity(0))
    spread_target = 0.6 * min(cores, 8)
    lines = []
    table_rows = rows(results)
    # The former code's column only for a run with --before.
    former = any(f["before"] is not None for _, _, _, f in table_rows)
    lines.append("| operation | bits | %sours, 1 | ours, 5 | ours, all | speed-up 5 | "
                 "speed-up all | ImageMagick 1 | ImageMagick 5 | ImageMagick all | libvips 1 | "
                 "libvips 5 | libvips all | outside operation |" % ("before, 1 thread | " if former else ""))
    lines.append("|---|---|---|---|---|---|---|---|---|---|---|---|---|---|" + ("---|" if former else ""))
    checks = []
    for label, bits, what, f in table_rows:
        s5, sa = ratio(f["ours five"], f["ours one"]), ratio(f["ours all"], f["ours one"])
        lines.append("| %s | %d | %s%s | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s |" % (
            label, bits, fmt(f["before"]) + " | " if former else "", fmt(f["ours one"]), fmt(f["ours five"]), fmt(f["ours all"]),
            fmt_ratio(s5), fmt_ratio(sa), fmt(f["im one"]), fmt(f["im five"]), fmt(f["im all"]),
            fmt(f["vips one"]), fmt(f["vips five"]), fmt(f["vips all"]), what))
        checks.append(("%s, %d-bit" % (label, bits), {
            "im": (ratio(f["ours one"], f["im one"]), 2.0, f["im one"]),
            "vips5": (ratio(f["ours five"], f["vips five"]), 1.0, f["vips five"]),
            "vipsall": (ratio(f["ours all"], f["vips all"]), 1.0, f["vips all"]),
            "s5": (s5, 3.0, None),
            "sall": (sa, spread_target, None),
        }))
    lines.append("")
    lines.append("| operation | ours / ImageMagick, 1 thread (target 2) | ours / libvips, 5 cores (target 1) | "
                 "ours / libvips, all cores (target 1) | speed-up on 5 cores (target 3.0) | "
                 "speed-up on all cores (target %.1f) |" % spread_target)
    lines.append("|---|---|---|---|---|---|")
    for name, c in checks:
        cell = lambda k: fmt_ratio(c[k][0]) + ("" if c[k][0] is None or c[k][0] >= c[k][1] else " (short)")
        lines.append("| %s | %s | %s | %s | %s | %s |" % (
            name, cell("im"), cell("vips5"), cell("vipsall"), cell("s5"), cell("sall")))
    lines.append("")
    lines.append("Verdicts (written by the same command from the table above):")
    for key, text in (("im", "At least twice ImageMagick with one thread"),
                      ("vips5", "At least libvips on 5 cores"),
                      ("vipsall", "At least libvips on all cores"),
                      ("s5", "A speed-up of at least 3.0 on 5 cores"),
                      ("sall", "A speed-up of at least %.1f on all cores" % spread_target)):
        met = [n for n, c in checks if c[key][0] is not None and c[key][0] >= c[key][1]]
        short = ["%s (%.1f)" % (n, c[key][0]) for n, c in checks if c[key][0] is not None and c[key][0] < c[key][1]]
        unmeasured = [n for n, c in checks if c[key][0] is None]
        line = "- %s: met by %d of %d rows" % (text, len(met), len(checks))
        if short:
            line += "; short: " + ", ".join(short)
        if unmeasured:
            timed = [n for n, c in checks if c[key][0] is None and c[key][2] == TIMED_OUT]
            line += "; no figure for %d (a dash in the table)" % len(unmeasured)
            if timed:
                line += ", %d of them stopped at the time limit" % len(timed)
        lines.append(line + ".")
    ring = load(os.path.join(results, "drevant_chip_benchmark.json"))
    ring_before = {e["name"]: e for e in load(os.path.join(results, "drevant_chip_benchmark.before.json"))}
    if ring:
        lines.append("")
        lines.append("| line assembly (27216 px) | before, GB/s | GB/s |")
        lines.append("|---|---|---|")
        for e in ring:
            if "bytes_per_second" in e:
                old = ring_before.get(e["name"], {}).get("bytes_per_second")
                lines.append("| %s | %s | %.1f |" % (e["name"].replace("BM_", ""),
                                                     "-" if old is None else "%.1f" % (old / 1e9),
                                                     e["bytes_per_second"] / 1e9))
        copy = next((e["bytes_per_second"] for e in ring if e["name"] == "BM_Memcpy"), None)
        if copy:
            lines.append("Two-copy ceiling (half of memcpy's rate): %.1f GB/s." % (copy / 2e9))
    if runs:
        lines.append("")
        lines.append("All figures are the median of five repetitions, in megapixels per second. "
                     "n.m.: not measured, the outside command ran past the run's time limit.")
    for part, m in runs.items():
        name = {"all": "The whole run", "ours": "Our run", "outside": "The outside run"}[part]
        lines.append("%s: %s on %s cores (%s); every program confined to cores %s (%s cores, \"all\"), "
                     "the five-core runs to cores %s, the one-thread runs to core %s; outside commands "
                     "stopped after %s s." % (name, m[0], m[1], m[2], m[3], m[4],
                                               m[7] if len(m) > 7 else "-", m[5], m[6]))
        path = os.path.join(results, "loads-%s.txt" % part)
        if os.path.exists(path):
            with open(path) as f:
                loads = [float(l) for l in f if l.strip()]
            if loads:
                lines.append("Load average (1 minute, the whole shared machine) at the start of each "
                             "program's pass and at the end: %.1f to %.1f." % (min(loads), max(loads)))
    rev = os.path.join(results, "before.txt")
    if os.path.exists(rev):
        with open(rev) as f:
            lines.append("Before: the code of %s, with the same benchmark programs, in the same run."
                         % f.read().strip())
    return lines


BEGIN = "<!-- scripts/benchmarks writes from here -->"
END = "<!-- to here -->"


def write(readme, lines):
    """Puts the table between the README's markers."""
    with open(readme) as f:
        text = f.read()
    if BEGIN not in text or END not in text:
        sys.exit("%s has no %s ... %s block" % (readme, BEGIN, END))
    head, rest = text.split(BEGIN, 1)
    _, tail = rest.split(END, 1)
    with open(readme, "w") as f:
        f.write(head + BEGIN + "\n" + "\n".join(lines) + "\n" + END + tail)


def main(results, readme=None):
    lines = table(results)
    print("\n".join(lines))
    if readme:
        write(readme, lines)

# The whole-scan row: (label, scan benchmark, driver's own benchmark, render benchmark or None).
SCANS = [
    ("300 dpi colour", "BM_WholeScan300dpiColour", "BM_DriverOwn300dpiColour"),
    ("600 dpi colour", "BM_WholeScan600dpiColour", "BM_DriverOwn600dpiColour"),
    ("1200 dpi colour", "BM_WholeScan1200dpiColour", "BM_DriverOwn1200dpiColour"),
    ("600 dpi 48-bit", "BM_WholeScan600dpi48bit", "BM_DriverOwn600dpi48bit"),
]


def entry(entries, name):
    for e in entries:
        if e["name"].split("/")[0] == name.split("/")[0] and e["name"].startswith(name):
            return e
    return None


def rate(e, key="bytes_per_second"):
    return None if not e or e.get("error_occurred") or key not in e else e[key] / (1e6 if key == "bytes_per_second" else 1)


def whole_scan(results):
    now = load(os.path.join(results, "whole_scan.json"))
    if not now:
        return
    former = load(os.path.join(results, "whole_scan.before.json"))
    print("| scan | delivered MB/s, before | delivered MB/s | peak RSS MB, before | peak RSS MB | "
          "driver's own MB/s, 1 thread | driver's own MB/s, all cores | raw lines MB/s, 1 thread / "
          "all cores | image |")
    print("|---|---|---|---|---|---|---|---|---|")
    for label, scan, own in SCANS:
        a, b = entry(former, scan), entry(now, scan)
        one, allc = entry(now, own + "/threads:1"), entry(now, own + "/threads:0")
        peak = lambda e: "-" if not e or "peak_MB" not in e else "%.0f" % e["peak_MB"]
        image = (b or {}).get("label", "").replace("image ", "") or (b or {}).get("error_message", "-")
        raw = "%s / %s" % (fmt(rate(one, "raw_MBps")), fmt(rate(allc, "raw_MBps")))
        print("| %s | %s | %s | %s | %s | %s | %s | %s | %s |" % (
            label, fmt(rate(a)), fmt(rate(b)), peak(a), peak(b), fmt(rate(one)), fmt(rate(allc)), raw, image))
    copy = entry(now, "BM_MemcpyOf1200dpiImage")
    usb = next((e for e in now if "usb2_MBps" in e), None)
    if copy or usb:
        print("memcpy of the 1200 dpi image: %s MB/s; USB 2.0: %s MB/s in practice (%s MB/s on the wire)." % (
            fmt(rate(copy)), fmt(usb and usb["usb2_MBps"]),
            fmt(next((e["usb2_wire_MBps"] for e in now if "usb2_wire_MBps" in e), None))))
    for name, entries in (("before", former), ("now", now)):
        fixed = entry(entries, "BM_FixedCost1x1in150dpi")
        if fixed and not fixed.get("error_occurred"):
            print("Fixed cost (1 x 1 in at 150 dpi, open to close), %s: %.1f s, of it %.1f s device waits "
                  "(open %.2f s, first scan %.2f s, second scan %.2f s)." % (
                      name, fixed["real_time"], fixed.get("waits_s", 0), fixed.get("open_s", 0),
                      fixed.get("first scan_s", 0), fixed.get("second scan_s", 0)))
    log = os.path.join(results, "whole_scan.log")
    if os.path.exists(log):
        with open(log) as f:
            lines = [l.rstrip() for l in f]
        start = next((i for i, l in enumerate(lines) if l.startswith("fixed cost of")), None)
        if start is not None:
            print("The fixed cost step by step, with the device waits the driver made, by where:")
            print("```")
            for l in lines[start:]:
                if not l.startswith(" ") and not l.startswith("fixed cost of"):
                    break
                print(l)
            print("```")
    render = {}
    for part in ("one", "all", "before"):
        for e in load(os.path.join(results, "sim_render.%s.json" % part)):
            if e.get("aggregate_name") == "best" and e.get("per_MB"):
                render[(e["run_name"].split("/")[0], part)] = 1.0 / e["per_MB"]
    if render:
        print()
        print("| virtual scanner, raw lines | before, 1 thread, MB/s | 1 thread, MB/s | all cores, MB/s |")
        print("|---|---|---|---|")
        for name in ("BM_RawLines1600dpiColour8", "BM_RawLines1600dpiColour16"):
            print("| %s | %s | %s | %s |" % (name.replace("BM_RawLines", ""), fmt(render.get((name, "before"))),
                                            fmt(render.get((name, "one"))), fmt(render.get((name, "all")))))
    path = os.path.join(results, "machine-whole-scan.txt")
    if os.path.exists(path):
        with open(path) as f:
            m = [l.strip() for l in f]
        print("Run: %s on %s cores (%s); cores %s (%s, \"all cores\"), one thread on core %s." % tuple(m[:6]))
        loads = os.path.join(results, "loads-whole-scan.txt")
        if os.path.exists(loads):
            with open(loads) as f:
                v = [float(l) for l in f if l.strip()]
            if v:
                print("Load average (1 minute) at the start of each program and at the end: %.1f to %.1f." % (min(v), max(v)))


def part_pixels(results):
    """The unsharp mask's part-size sweep: MP/s by band shape and least part."""
    entries = [e for e in load(os.path.join(results, "part_pixels.json"))
               if e.get("aggregate_name") == "median" and e.get("per_MP")]
    by = {}
    for e in entries:
        m = re.search(r"width:(\d+)/rows:(\d+)/part:(\d+)", e["run_name"])
        if m:
            by.setdefault((int(m[1]), int(m[2])), {})[int(m[3])] = 1.0 / e["per_MP"]
    parts = sorted({p for v in by.values() for p in v})
    print("| band | " + " | ".join("%d px" % p for p in parts) + " |")
    print("|---|" + "---|" * len(parts))
    for (width, rows), v in sorted(by.items()):
        print("| %d x %d | %s |" % (width, rows, " | ".join(fmt(v.get(p)) for p in parts)))
    print("Megapixels per second, the median of five, every core; load average %s at the end."
          % open("/proc/loadavg").read().split()[0])


if __name__ == "__main__":
    args = sys.argv[1:]
    readme = None
    if "--write" in args:
        readme = args[args.index("--write") + 1]
        args.remove(readme)
    folder = next((a for a in args if not a.startswith("--")), "build-bench/results")
    if "--whole-scan" in args:
        whole_scan(folder)
    elif "--part-pixels" in args:
        part_pixels(folder)
    else:
        main(folder, readme)
        print()
        whole_scan(folder)
