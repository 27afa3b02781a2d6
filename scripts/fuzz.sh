#!/usr/bin/env bash
# fuzz.sh [SECONDS]: fuzzes the journal parser with libFuzzer for SECONDS (600 when not given):
# builds the fuzz configuration of CMakePresets.json, writes the seed journals, and runs the
# target on them and on the corpus earlier runs grew, everything in build/fuzz. Ends with the
# inputs executed, the time, the coverage and the findings; fails on any crash, sanitizer report
# or leak, printing the report and the input that caused it.
. "$(dirname "$0")/preamble.sh"
seconds=${1:-600}
if ! [[ $seconds =~ ^[1-9][0-9]*$ ]]; then
  echo "usage: make fuzz SECONDS=<seconds to fuzz, 1 or more>" >&2
  exit 2
fi

bash scripts/setup.sh
build fuzz

bin=build/fuzz/tests/fuzz
work=build/fuzz/journal
seeds=$work/seeds
corpus=$work/corpus
findings=$work/findings
log=$work/fuzz.log
# The seeds are written anew each time, from the writer as it is now.
rm -rf "$seeds"
mkdir -p "$seeds" "$corpus" "$findings"
"$bin/kelvane_journal_seeds" "$seeds"

echo "== fuzzing the journal parser for $seconds s (libFuzzer's log: $log)"
started=$SECONDS
rc=0
# libFuzzer adds the inputs that reach something new to the first folder; the second it only
# reads. Its pulses, at every power of two inputs, show the run going.
"$bin/kelvane_journal_fuzz" -max_total_time="$seconds" -timeout=60 -print_final_stats=1 \
  -artifact_prefix="$findings/" "$corpus" "$seeds" 2>&1 |
  tee "$log" | sed -unE 's/^#([0-9]+)[[:space:]]+pulse[[:space:]]+/   \1 inputs: /p' || rc=$?
took=$((SECONDS - started))

final_stat() { sed -nE "s/^stat::$1:[[:space:]]*([0-9]+).*/\1/p" "$log" | tail -n 1; }
last=$(grep -E '^#[0-9]+[[:space:]]+[A-Z]+ ' "$log" | tail -n 1 || true)
field() { sed -nE "s/.* $1: ([0-9]+).*/\1/p" <<<"$last"; }
finding=$(sed -nE 's/.*Test unit written to (.*)$/\1/p' "$log" | tail -n 1)

inputs=$(final_stat number_of_executed_units) rate=$(final_stat average_exec_per_sec)
cov=$(field cov) ft=$(field ft) corp=$(field corp)
echo "fuzz: ${inputs:-0} inputs in $took s (${rate:-0} a second);" \
  "coverage: ${cov:-?} edges, ${ft:-?} features; corpus: ${corp:-?} inputs"
if [ $rc -eq 0 ] && [ -z "$finding" ] && grep -qE '^#[0-9]+[[:space:]]+DONE ' "$log"; then
  echo "fuzz: no findings"
  exit 0
fi
# The report is what libFuzzer printed besides its progress.
echo "fuzz: FOUND A FAULT (libFuzzer's exit code $rc):" >&2
grep -vE '^#[0-9]+[[:space:]]|^INFO: ' "$log" >&2 || true
if [ -n "$finding" ]; then
  echo "fuzz: the input is $finding; run it alone with: $bin/kelvane_journal_fuzz $finding" >&2
fi
exit 1
