# Reads Google Benchmark's CSV output of repeated runs, of one process or of several in turn, and
# prints, for each benchmark in the order of its first run, its name and its best bytes_per_second
# (the sixth field) over the runs; the aggregate rows are left out. -v strip=SUFFIX removes SUFFIX
# from the names.
BEGIN { FS = "," }
/^name,/ { found = 1; next }
found && $1 !~ /_(mean|median|stddev|cv)"?$/ {
    gsub(/"/, "", $1)
    if (strip != "") sub(strip "$", "", $1)
    if (!($1 in best)) order[n++] = $1
    if (!($1 in best) || $6 > best[$1]) best[$1] = $6
}
END { for (i = 0; i < n; i++) print order[i], best[order[i]] }
