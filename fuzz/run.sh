#!/bin/sh
# A bounded fuzz run: run.sh TARGET SECONDS SEEDS WORK. New inputs go to
# WORK; the seeds in the source tree are only read.
set -eu
target=$1
seconds=$2
seeds=$3
work=$4
mkdir -p "$work"
exec "$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 "$work" "$seeds"
