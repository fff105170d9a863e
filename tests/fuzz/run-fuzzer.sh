#!/usr/bin/env bash
# Runs a fuzz target for a bounded time from its committed seed corpus. New
# inputs go to a temporary folder, so the committed corpus never changes; a
# crash leaves its input in the working folder (crash-*) and fails the run.
#
#   run-fuzzer.sh TARGET CORPUS SECONDS [more libFuzzer options]
set -euo pipefail
target="$1" corpus="$2" seconds="$3"
shift 3
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
"$target" -seed=1 -max_total_time="$seconds" -timeout=20 -rss_limit_mb=4096 -print_final_stats=1 "$@" \
    "$scratch" "$corpus"
