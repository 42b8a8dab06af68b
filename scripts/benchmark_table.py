"""Prints the speed table of framework/filters/README.md from the JSON of scripts/benchmarks,
then the issue's targets as ratios (ours against ImageMagick and libvips, all cores against one);
and the whole-scan row of README.md's speed section (--whole-scan: that alone).

Ours: the best of three repetitions, one thread (pinned to one core) and every core; with a
run of the former code (scripts/benchmarks --before REV), its one-thread figure beside them.
ImageMagick: its in-process -bench, read time taken off, one thread and the best thread count.
libvips: one thread and every core, a plain copy taken off. All in megapixels per second of
the shared 6000 x 4000 picture.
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


def ours(entries, name):
    for e in entries:
        if e.get("aggregate_name") == "best" and e["run_name"].startswith(name + "/"):
            return 1.0 / e["per_MP"] if e.get("per_MP") else None
    return None


# An outside figure stopped at the run's time limit (BENCH_OUTSIDE_LIMIT).
TIMED_OUT = "not measured"


def outside(entries, name):
    for e in entries:
        if re.fullmatch(re.escape(name) + r"(/iterations:1)?(/manual_time)?", e["name"]):
            if "per_MP_1t" not in e:
                if e.get("error_message", "").startswith(TIMED_OUT):
                    return TIMED_OUT
                return None
            # A run whose operation took no longer than the tool's read or copy varies gives
            # no figure (older runs kept it as a microsecond).
            one, best = e["per_MP_1t"], e["per_MP_best"]
            if one < 1e-4:
                return None
            if best < 1e-4:
                best, threads = one, 1
            else:
                threads = int(e["best_threads"])
            return 1.0 / one, 1.0 / best, threads
    return None


def fmt(v):
    return "-" if v is None else ("%.0f" % v if v >= 100 else "%.1f" % v)


def ratio(a, b):
    return "-" if a is None or not b or b == TIMED_OUT else "%.1f" % (a / b)


def main(results):
    targets = []
    print("| operation | bits | before, 1 thread | ours, 1 thread | ours, all cores | "
          "ImageMagick 1 thread | ImageMagick best (threads) | libvips 1 thread | "
          "libvips all cores | outside operation |")
    print("|---|---|---|---|---|---|---|---|---|---|")
    for label, program, our, im, vips, what, *measured in ROWS:
        former = load(os.path.join(results, program + ".before.json"))
        one = load(os.path.join(results, program + ".one.json"))
        allc = load(os.path.join(results, program + ".all.json"))
        tools = load(os.path.join(results, (measured[0] if measured else program) + ".outside.json"))
        for bits in ([16] if program == "wexlow_benchmark" else [8, 16]):
            f = ours(former, our.format(t=1, b=bits))
            a = ours(one, our.format(t=1, b=bits))
            b = ours(allc, our.format(t=0, b=bits))
            m = outside(tools, im.format(b=bits))
            v = outside(tools, vips.format(b=bits))
            im1, imb, v1, vb = "-", "-", "-", "-"
            if m == TIMED_OUT:
                im1 = imb = "n.m."
            elif m:
                im1, imb = fmt(m[0]), "%s (%d)" % (fmt(m[1]), m[2])
            if v == TIMED_OUT:
                v1 = vb = "n.m."
            elif v:
                v1, vb = fmt(v[0]), fmt(v[1])
            print("| %s | %d | %s | %s | %s | %s | %s | %s | %s | %s |" %
                  (label, bits, fmt(f), fmt(a), fmt(b), im1, imb, v1, vb, what))
            targets.append((label, bits, ratio(a, m and m != TIMED_OUT and m[0]),
                            ratio(b, m and m != TIMED_OUT and m[1]),
                            ratio(b, v and v != TIMED_OUT and v[1]), ratio(b, a)))
    print()
    print("| operation | bits | ours / ImageMagick, 1 thread (target 2) | ours all cores / "
          "ImageMagick best (target 1) | ours all cores / libvips all cores | ours all cores / "
          "ours 1 thread |")
    print("|---|---|---|---|---|---|")
    for row in targets:
        print("| %s | %d | %s | %s | %s | %s |" % row)
    ring = load(os.path.join(results, "drevant_chip_benchmark.json"))
    ring_before = {e["name"]: e for e in load(os.path.join(results, "drevant_chip_benchmark.before.json"))}
    if ring:
        print()
        print("| line assembly (27216 px) | before, GB/s | GB/s |")
        print("|---|---|---|")
        for e in ring:
            if "bytes_per_second" in e:
                old = ring_before.get(e["name"], {}).get("bytes_per_second")
                print("| %s | %s | %.1f |" % (e["name"].replace("BM_", ""),
                                              "-" if old is None else "%.1f" % (old / 1e9),
                                              e["bytes_per_second"] / 1e9))
        copy = next((e["bytes_per_second"] for e in ring if e["name"] == "BM_Memcpy"), None)
        if copy:
            print("Two-copy ceiling (half of memcpy's rate): %.1f GB/s." % (copy / 2e9))
    runs = {}
    for part in ("all", "ours", "outside"):
        path = os.path.join(results, "machine-%s.txt" % part)
        if os.path.exists(path):
            with open(path) as f:
                runs[part] = [l.strip() for l in f]
    if runs:
        print()
        print("n.m.: not measured, the outside command ran past the run's time limit.")
    for part, lines in runs.items():
        name = {"all": "The whole run", "ours": "Our run", "outside": "The outside run"}[part]
        print("%s: %s on %s cores (%s); every program confined to cores %s (%s cores, \"all "
              "cores\"), the one-thread runs to core %s; outside commands stopped after %s s." %
              (name, lines[0], lines[1], lines[2], lines[3], lines[4], lines[5], lines[6]))
        path = os.path.join(results, "loads-%s.txt" % part)
        if os.path.exists(path):
            with open(path) as f:
                loads = [float(l) for l in f if l.strip()]
            if loads:
                print("Load average (1 minute) at the start of each program and at the end: "
                      "%.1f to %.1f." % (min(loads), max(loads)))
    rev = os.path.join(results, "before.txt")
    if os.path.exists(rev):
        with open(rev) as f:
            print("Before: the code of %s, with the same benchmark programs, in the same run."
                  % f.read().strip())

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


if __name__ == "__main__":
    args = [a for a in sys.argv[1:] if not a.startswith("--")]
    folder = args[0] if args else "build-bench/results"
    if "--whole-scan" in sys.argv:
        whole_scan(folder)
    else:
        main(folder)
        print()
        whole_scan(folder)
