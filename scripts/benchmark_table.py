"""Prints the speed table of framework/filters/README.md from the JSON of scripts/benchmarks,
then the issue's targets as ratios (ours against ImageMagick and libvips, all cores against one).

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

if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "build-bench/results")
