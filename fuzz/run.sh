#!/bin/sh
# A bounded fuzz run: run.sh TARGET SECONDS SEEDS WORK. New inputs go to
# WORK; the seeds in the source tree are only read.
set -eu
target=$1
seconds=$2
seeds=$3
work=$4
mkdir -p "$work"
# Leaks of the decoding libraries themselves are not ours to fix.
LSAN_OPTIONS="suppressions=$(dirname "$0")/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
export LSAN_OPTIONS
exec "$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -artifact_prefix="$work-" "$work" "$seeds"
