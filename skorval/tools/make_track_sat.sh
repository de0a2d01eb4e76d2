#!/usr/bin/env bash
# Builds the starter element database data/TRACK.SAT: the weather satellites
# stations receive, under their catalogue numbers, with real element sets.
#
#   skorval/tools/make_track_sat.sh BUILD_DIR TLE_FILE...
#
# BUILD_DIR holds a built halvex-tool. The two-line files are read in the order
# given, so the newest sets go last; weather_extra.tle beside this script is read
# first and carries the satellites the other files may lack.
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
for file in "$here/weather_extra.tle" "$@"; do
    run elements import "$file" --tle
done
run elements list
cp "$home/TRACK.SAT" "$root/data/TRACK.SAT"
