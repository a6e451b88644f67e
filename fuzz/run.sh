#!/usr/bin/env bash
# Runs every fuzz target for SECONDS each (default 60) under ASan and UBSan, from its seed corpus
# (fuzz/seeds.txt). What a fuzzer grows is kept in build/fuzz/corpus/<target>; an input that broke a
# target goes to fuzz-findings/<target>/ (not committed): fix the fault, then keep the input as a
# regression case in tests/fuzz/regressions/<target>/.
#   fuzz/run.sh [SECONDS] [TARGET...]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
shift || true
case "$seconds" in ''|*[!0-9]*) echo "usage: ./run fuzz [SECONDS] [TARGET...]"; exit 2 ;; esac

if [ ! -f build/fuzz/build.ninja ]; then
  cmake --preset fuzz >/dev/null
fi
cmake --build --preset fuzz --target fuzzers content >/dev/null

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  targets=($(awk '!/^#/ && NF {print $1}' fuzz/seeds.txt))
fi

export SDL_AUDIODRIVER=dummy WR_CONTENT_DIR=$PWD/build/fuzz/content
export ASAN_OPTIONS=detect_leaks=0:allocator_may_return_null=1
status=0
report=()
for t in "${targets[@]}"; do
  rule=$(awk -v t="$t" '$1 == t {print $2, $3, $4, $5}' fuzz/seeds.txt)
  [ -n "$rule" ] || { echo "no target $t in fuzz/seeds.txt"; exit 2; }
  read -r tree folder ext max <<<"$rule"
  base=$PWD; [ "$tree" = build ] && base=$PWD/build/fuzz
  seeds=build/fuzz/seeds/$t corpus=build/fuzz/corpus/$t findings=fuzz-findings/$t
  rm -rf "$seeds"; mkdir -p "$seeds" "$corpus" "$findings"
  find "$base/$folder" -type f -name "*$ext" -size -"$((max + 1))"c -print0 2>/dev/null |
    while IFS= read -r -d '' f; do cp "$f" "$seeds/$(echo "$f" | md5sum | cut -c1-16)$ext"; done
  [ -d "tests/fuzz/regressions/$t" ] && cp tests/fuzz/regressions/$t/* "$seeds/" 2>/dev/null || true
  log=build/fuzz/$t.log
  before=$(ls "$findings" | wc -l)
  echo "fuzzing $t for ${seconds}s ..."
  set +e
  build/fuzz/fuzz/fuzz_$t -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 -print_final_stats=1 \
    -artifact_prefix="$findings/" "$corpus" "$seeds" >"$log" 2>&1
  rc=$?
  set -e
  runs=$(grep -o 'stat::number_of_executed_units: [0-9]*' "$log" | awk '{print $2}' | tail -1)
  found=$(( $(ls "$findings" | wc -l) - before ))
  [ $rc -ne 0 ] && status=1
  report+=("$(printf '%-14s %12s inputs  %3s found  %s' "$t" "${runs:-?}" "$found" "$([ $rc -eq 0 ] && echo ok || echo "FAILED, see $log")")")
done
echo
printf '%s\n' "${report[@]}"
exit $status
