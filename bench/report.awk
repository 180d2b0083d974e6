# Combines the JSON files of the benchmark executables into one table with
# ratios. Usage: awk -f report.awk figures.txt run1.json ...
# Exits 1 if a figure's benchmark is missing or reported an error; a missed
# target only prints SHORT.
BEGIN { FS = "|"; rows = 0; broken = 0; met = 0; short = 0 }

function unquote(text) {
    sub(/^[^:]*: */, "", text)
    sub(/,[ \t]*$/, "", text)
    gsub(/^"|"$/, "", text)
    return text
}

# Benchmark names without the suffixes the library adds for its options.
function baseName(name) {
    gsub(/\/(real_time|manual_time|iterations:[0-9]+|repeats:[0-9]+|min_time:[0-9.]+)/, "", name)
    return name
}

function nanoseconds(time, unit) {
    if (unit == "us") return time * 1e3
    if (unit == "ms") return time * 1e6
    if (unit == "s") return time * 1e9
    return time
}

function keep(    key) {
    if (name == "" || (kind == "aggregate" && aggregate != "median")) return
    if (kind != "aggregate" && (name in fromMedian)) return
    if (kind == "aggregate") fromMedian[name] = 1
    found[name] = 1
    if (error != "") failed[name] = error
    for (key in fields) value[name, key] = fields[key]
    value[name, "ns"] = nanoseconds(fields["real_time"], fields["time_unit"])
}

FNR == 1 && FILENAME != ARGV[1] { inBenchmarks = 0 }
FILENAME == ARGV[1] {
    if ($0 ~ /^#/ || $0 ~ /^[ \t]*$/) next
    row[++rows] = $0
    next
}
/"benchmarks": \[/ { inBenchmarks = 1; next }
inBenchmarks && /^    \{/ { name = ""; kind = ""; aggregate = ""; error = ""; delete fields; next }
inBenchmarks && /^    \}/ { keep(); next }
inBenchmarks && /^      "[a-z_A-Z0-9]+": / {
    key = $0
    sub(/^ *"/, "", key)
    sub(/".*/, "", key)
    text = unquote($0)
    if (key == "run_name") name = baseName(text)
    else if (key == "run_type") kind = text
    else if (key == "aggregate_name") aggregate = text
    else if (key == "error_message") error = text
    else fields[key] = text
}

function metric(bench, what,    ns) {
    ns = value[bench, "ns"]
    if (what == "ms") return ns / 1e6
    if (what == "us") return ns / 1e3
    if (what == "ns") return ns
    if (what == "ns/px") return ns / (640 * 480)
    if (what == "fps") return ns > 0 ? 1e9 / ns : 0
    return value[bench, what] + 0
}

function unitOf(what) {
    if (what == "ms" || what == "us" || what == "ns" || what == "ns/px" || what == "fps") return " " what
    return ""
}

function number(x) {
    if (x == 0) return "0"
    if (x >= 1e6 || x < 0.001) return sprintf("%.3g", x)
    if (x >= 100) return sprintf("%.0f", x)
    return sprintf("%.3g", x)
}

function usable(bench) {
    if (!(bench in found)) { problem = bench ": not run"; return 0 }
    if (bench in failed) { problem = bench ": " failed[bench]; return 0 }
    return 1
}

function meets(x, target,    op, limit) {
    op = substr(target, 1, 2)
    limit = substr(target, 3) + 0
    if (op == ">=") return x >= limit
    if (op == "<=") return x <= limit
    return x == limit
}

END {
    printf "%-40s %16s   %-32s %10s  %-8s %s\n", "figure", "value", "baseline", "ratio", "target", "verdict"
    for (i = 1; i <= rows; ++i) {
        split(row[i], f, "|")
        label = f[1]; bench = f[2]; what = f[3]; baseLabel = f[4]; baseBench = f[5]; baseWhat = f[6]
        ratioKind = f[7]; target = f[8]
        if (!usable(bench) || (baseBench != "" && !usable(baseBench))) {
            printf "%-40s %s\n", label, "ERROR " problem
            broken = 1
            continue
        }
        x = metric(bench, what)
        shown = number(x) unitOf(what)
        baseline = ""
        if (baseBench != "") {
            b = metric(baseBench, baseWhat)
            baseline = baseLabel " " number(b) unitOf(baseWhat)
        }
        ratio = "-"
        judged = x
        if (ratioKind == "base/value") judged = x > 0 ? b / x : 0
        if (ratioKind == "value/base") judged = b > 0 ? x / b : 0
        if (ratioKind != "-") ratio = number(judged) "x"
        verdict = ""
        if (target != "-") {
            if (meets(judged, target)) { verdict = "PASS"; ++met } else { verdict = "SHORT"; ++short }
        }
        printf "%-40s %16s   %-32s %10s  %-8s %s\n", label, shown, baseline, ratio, target, verdict
    }
    printf "targets: %d met, %d short\n", met, short
    exit broken
}
