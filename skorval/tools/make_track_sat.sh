#!/usr/bin/env bash
# Builds the starter element database data/TRACK.SAT: the weather satellites
# stations receive, under their catalogue numbers, with real element sets.
#
#   skorval/tools/make_track_sat.sh BUILD_DIR TLE_FILE...
#
# BUILD_DIR holds a built halvex-tool. The two-line files are read in the order
# given, so the newest sets go last; weather_extra.tle beside this script is read
# first and carries the satellites the other files may lack. Pass the newest
# files in hand: `elements list` shows the age of every set it ends with.
#
# Geostationary sets are entered as station-kept: their decay term is zeroed and
# their mean motion set to 1.00270080 turns a day, the rate at which the orbit
# model's mean longitude keeps pace with the Earth (one turn per sidereal day,
# 1.00273791, less the gain the Earth's oblateness gives a satellite's mean
# longitude). Station keeping holds these satellites at their longitude, while a
# fitted decay term or a mean motion a few parts in a hundred thousand off carries
# a set that is years old tens of degrees round the equator.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
tool="$1/tools/halvex-tool/halvex-tool"
shift
home="$(mktemp -d)"
trap 'rm -rf "$home"' EXIT
# A station directory of its own has a table of its own, so a running program's
# database is never touched.
run() { "$tool" --home "$home" "$@"; }

run elements clear --yes
while read -r line; do
    run elements add "${line% *}" "${line##* }" >/dev/null
done <<'LIST'
NOAA 15 25338
NOAA 18 28654
NOAA 19 33591
MET-M2 40069
MET-M2-3 57166
MET-M2-4 59051
METOP-A 29499
METOP-B 38771
METOP-C 43689
MSAT-9 28912
MSAT-10 38552
MSAT-11 40732
MSAT-12 54743
GOES-16 41866
GOES-18 51850
GOES-19 60133
HIMAW-8 40267
HIMAW-9 41836
ELEKTRO2 41105
LIST
# Rewrites the geostationary sets of a two-line file (mean motion within 1% of
# one turn a day) as station-kept, with their line checksums made good again.
station_kept() {
    awk '
    function checksum(s,   i, c, sum) {
        sum = 0
        for (i = 1; i <= 68; i++) {
            c = substr(s, i, 1)
            if (c ~ /[0-9]/) sum += c
            else if (c == "-") sum += 1
        }
        return sum % 10
    }
    /^1 / { line1 = $0; next }
    /^2 / {
        line2 = $0
        n = substr(line2, 53, 11) + 0
        if (line1 != "" && n > 0.99 && n < 1.01) {
            line1 = substr(line1, 1, 33) " .00000000" substr(line1, 44, 25)
            line1 = line1 checksum(line1)
            line2 = substr(line2, 1, 52) " 1.00270080" substr(line2, 64, 5)
            line2 = line2 checksum(line2)
        }
        if (line1 != "") print line1
        print line2
        line1 = ""
        next
    }
    { print }' "$1"
}

for file in "$here/weather_extra.tle" "$@"; do
    station_kept "$file" > "$home/import.tle"
    run elements import "$home/import.tle" --tle
done
run elements list
cp "$home/TRACK.SAT" "$root/data/TRACK.SAT"
