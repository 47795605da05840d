#!/usr/bin/env python3
"""The table of bench/run.sh: reads the JSON outputs of the benchmark programs in a folder and
prints, for every figure, the median rate (for the 3-D window's figures: time) over the repetitions
and its spread, the reference's median, the ratio of the two medians with the spread of the per-repetition ratios, and the
goal with whether it is met.

A paired figure (its reference given as (benchmark, counter, ratio counter)) comes from one benchmark
that alternates the two cases within every repetition and reports both rates and their ratio: its
ratio is the median of those per-repetition ratios, taken from the same stretch of time."""
import json
import os
import re
import statistics
import sys

# program, figure, benchmark, counter, reference (benchmark, or (benchmark, counter, ratio counter) for a
# pair, or None), goal ("rate" or "ratio": at least the value; "ratio at most": a time or a cost no more
# than the value times its reference's), value
FIGURES = [
    ("location_vessels", "vessel model, 20 mm cells (events/s)", "BM_CylinderModel/20", "items_per_second",
     "BM_Reference_EventTimes", "rate", 1e4),
    ("location_vessels", "vessel model, 50 mm cells (events/s)", "BM_CylinderModel/50", "items_per_second",
     "BM_Reference_EventTimes", None, None),
    ("location_vessels", "vessel model set-up, 20 mm (set-ups/s)", "BM_CylinderModelSetup/20", "items_per_second",
     None, None, None),
    ("location_vessels", "sphere grid, 20 mm cells (events/s)", "BM_SphereGrid/20", "items_per_second",
     "BM_Reference_EventTimes", "rate", 1e5),
    ("location_vessels", "sphere grid, 50 mm cells (events/s)", "BM_SphereGrid/50", "items_per_second",
     "BM_Reference_EventTimes", "rate", 1e5),
    ("location", "planar triads (events/s)", "BM_PlanarTriads", "events/s", "BM_StoreOnly", "rate", 1e6),
    ("location", "planar quads (events/s)", "BM_PlanarQuads", "events/s", "BM_StoreOnly", "rate", 1e6),
    ("location", "planar quads per antenna (events/s)", "BM_PlanarQuadsPerAntenna", "events/s", "BM_StoreOnly",
     "rate", 1e6),
    ("location", "planar quads, velocity search (events/s)", "BM_PlanarQuadsVelocitySearch", "events/s",
     "BM_StoreOnly", None, None),
    ("location_vessels", "planar group, no kernel (events/s)", "BM_Reference_PlanarGroup", "events/s", None, None,
     None),
    ("location_vessels", "cone group (events/s)", "BM_ConeGroup", "events/s", "BM_Reference_PlanarGroup", None, None),
    ("location_vessels", "cone transform (points/s)", "BM_ConeTransform", "items_per_second", None, None, None),
    ("location_vessels", "volume group (events/s)", "BM_VolumeGroup", "events/s", "BM_Reference_PlanarGroup", None,
     None),
    ("location_vessels", "zonal group (events/s)", "BM_ZonalGroup", "events/s", "BM_Reference_PlanarGroup", None,
     None),
    ("loaders", "load 10^6 hits at once (hits/s)", "BM_LoadAtOnce", "hits/s", "BM_PlainRead", "ratio", 0.5),
    ("loaders", "load floor: reader + block copies (hits/s)", "BM_ReadAndCopy", "hits/s", "BM_PlainRead", None, None),
    ("loaders", "load: statistics fold alone (hits/s)", "BM_FoldStatistics", "hits/s", "BM_PlainRead", None, None),
    ("loaders", "load against reader + block copies (hits/s)", "BM_LoadAtOnce", "hits/s", "BM_ReadAndCopy", None,
     None),
    ("filterpass", "filter pass, rows (hits/s)", "BM_FilterRows", "hits/s", "BM_PlainRead", "ratio", 0.5),
    ("filterpass", "filter pass, common mode (hits/s)", "BM_FilterCommonMode", "hits/s", "BM_PlainRead", "ratio",
     0.5),
    ("filterpass", "filter pass, rows, against read + write (hits/s)", "BM_FilterRows", "hits/s",
     "BM_PlainReadWrite", None, None),
    ("filterpass", "filter floor: read + write + commit (hits/s)", "BM_PlainReadWrite", "hits/s", "BM_PlainRead",
     None, None),
    ("filterview", "stored-data view, open (hits/s)", "BM_OpenInView", "hits/s", "BM_PlainRead", None, None),
    ("windows", "correlation window added (hits/s)", "BM_AddCorrelationWindow", "hits/s", "BM_LoadFile", "ratio",
     0.5),
    ("windows", "correlation window rescaled (hits/s)", "BM_RescaleCorrelationWindow", "hits/s", "BM_LoadFile",
     "ratio", 0.5),
    ("exports", "CSV export (hits/s)", "BM_ExportCsv", "hits/s", "BM_CsvReference", "ratio", 0.5),
    ("exports", "text export (hits/s)", "BM_ExportText", "hits/s", "BM_CsvReference", None, None),
    ("acqroad", "acquisition road, 8 channels (hits/s)", "BM_Pair/road8_reference8", "hits/s",
     ("BM_Pair/road8_reference8", "other hits/s", "ratio"), "ratio", 0.5),
    ("acqroad", "acquisition road, 64 channels (hits/s)", "BM_Pair/road64_reference64", "hits/s",
     ("BM_Pair/road64_reference64", "other hits/s", "ratio"), None, None),
    ("acqroad", "acquisition road, 64 against 8 channels", "BM_Pair/road64_road8", "hits/s",
     ("BM_Pair/road64_road8", "other hits/s", "ratio"), "ratio", 0.9),
    ("location3d", "map alone while measuring (CPU ms/block)", "BM_MeasureMapOnly", "cpu_time", None, None, None),
    ("location3d", "3-D window shown (CPU ms/block)", "BM_MeasureWithModelWindow", "cpu_time",
     "BM_MeasureMapOnly", "ratio at most", 2),
    ("location3d", "3-D window minimised (CPU ms/block)", "BM_MeasureWithModelWindowMinimised", "cpu_time",
     "BM_MeasureMapOnly", "ratio at most", 2),
    ("location3d", "3-D picture 30x20x10 m opened (ms)", "BM_OpenPicture3D_30x20x10m", "real_time",
     "BM_OpenPicture2D_30x20x10m", None, None),
    ("location3d", "3-D picture 60x40x20 m opened (ms)", "BM_OpenPicture3D_60x40x20m", "real_time",
     "BM_OpenPicture2D_30x20x10m", None, None),
]


def load(folder):
    runs = {}
    for name in os.listdir(folder):
        if not name.endswith(".json"):
            continue
        program = name[:-5]
        try:
            with open(os.path.join(folder, name)) as f:
                data = json.load(f)
        except (OSError, ValueError):
            continue
        for b in data.get("benchmarks", []):
            if b.get("run_type") != "iteration" or b.get("error_occurred"):
                continue
            runs.setdefault(program, []).append(b)
    return runs


def series(runs, program, bench, counter):
    """Rates of a benchmark by repetition index."""
    pattern = re.compile("^" + re.escape(bench) + "(/|$)")
    out = {}
    for b in runs.get(program, []):
        if pattern.match(b.get("run_name", b["name"])) and counter in b:
            out[b.get("repetition_index", len(out))] = float(b[counter])
    return out


def rate(v):
    for unit, scale in (("G", 1e9), ("M", 1e6), ("k", 1e3)):
        if abs(v) >= scale:
            return f"{v / scale:.3g}{unit}"
    return f"{v:.3g}"


def spread(values):
    m = statistics.median(values)
    return f"{(max(values) - min(values)) / m * 100:.0f}%" if m else "-"


def main():
    runs = load(sys.argv[1])
    head = f"{'figure':50} {'median':>8} {'spread':>6} {'reference':>9} {'spread':>6} {'ratio':>6} {'ratio range':>12}  goal"
    print(head)
    print("-" * len(head))
    paired = False
    for program, label, bench, counter, ref, kind, goal in FIGURES:
        a = series(runs, program, bench, counter)
        if not a:
            continue
        med = statistics.median(a.values())
        if isinstance(ref, tuple):
            paired = True
            label += " [paired]"
        line = f"{label:50} {rate(med):>8} {spread(list(a.values())):>6}"
        ratio = None
        if isinstance(ref, tuple):
            b = series(runs, program, ref[0], ref[1])
            pairs = list(series(runs, program, bench, ref[2]).values())
            if b and pairs:
                ratio = statistics.median(pairs)
                rng = f"{min(pairs):.2f}-{max(pairs):.2f}"
                rmed = statistics.median(b.values())
                line += f" {rate(rmed):>9} {spread(list(b.values())):>6} {ratio:>6.3f} {rng:>12}"
            else:
                line += f" {'-':>9} {'':>6} {'':>6} {'':>12}"
        elif ref:
            b = series(runs, program, ref, counter)
            if b:
                rmed = statistics.median(b.values())
                ratio = med / rmed if rmed else None
                pairs = [a[k] / b[k] for k in a if k in b and b[k]]
                rng = f"{min(pairs):.2f}-{max(pairs):.2f}" if pairs else "-"
                line += f" {rate(rmed):>9} {spread(list(b.values())):>6} {ratio:>6.3f} {rng:>12}"
            else:
                line += f" {'-':>9} {'':>6} {'':>6} {'':>12}"
        else:
            line += f" {'':>9} {'':>6} {'':>6} {'':>12}"
        if kind == "rate":
            line += f"  >= {rate(goal)}: {'met' if med >= goal else 'NOT met'}"
        elif kind == "ratio" and ratio is not None:
            line += f"  >= {goal}: {'met' if ratio >= goal else 'NOT met'}"
        elif kind == "ratio at most" and ratio is not None:
            line += f"  <= {goal}: {'met' if ratio <= goal else 'NOT met'}"
        print(line)
    if paired:
        print("[paired]: both cases alternate within every repetition; the ratio is the median of the"
              " repetitions' ratios")


if __name__ == "__main__":
    main()
