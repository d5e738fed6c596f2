# Sourced by the benchmark scripts: measure CMD... runs a command under GNU time and
# prints "cpu_seconds peak_rss_kb wall_seconds". Needs $work (a scratch folder) and bc.
measure() {
    /usr/bin/time -f '%U %S %M %e' -o "$work/time" "$@" >/dev/null 2>&1 || true
    read -r user sys rss wall < "$work/time"
    echo "$(echo "$user + $sys" | bc) $rss $wall"
}
