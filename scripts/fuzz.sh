#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each one for a while
# (TAMRO_FUZZ_SECONDS, 60 by default), all at once. Skipped without clang.
set -euo pipefail
cd "$(dirname "$0")/.."
command -v clang++ >/dev/null || { echo "fuzz: clang absent, skipped"; exit 0; }
fuzz_dir=${TAMRO_FUZZ_BUILD_DIR:-$(pwd)/build-fuzz}
seconds=${TAMRO_FUZZ_SECONDS:-60}
CC=clang CXX=clang++ cmake -S . -B "$fuzz_dir" -G Ninja -DTAMRO_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
IFS=';' read -r -a targets < "$fuzz_dir/fuzz-targets.txt" || true
[ ${#targets[@]} -eq 0 ] && { echo "fuzz: no targets"; exit 0; }
cmake --build "$fuzz_dir" --parallel "$(nproc)" --target "${targets[@]}"
pids=()
for target in "${targets[@]}"; do
  exe=$(find "$fuzz_dir" -type f -name "$target" -perm -u+x | head -n 1)
  corpus="$fuzz_dir/corpus/$target"; mkdir -p "$corpus"
  # Seeds kept with the sources start the corpus (fuzz/seeds/<target>/ beside the target's code).
  find . -path ./build -prune -o -type d -path "*/fuzz/seeds/$target" -print 2>/dev/null |
    while read -r seeds; do cp -n "$seeds"/* "$corpus"/ 2>/dev/null || true; done
  "$exe" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 "$corpus" \
    >"$fuzz_dir/$target.log" 2>&1 &
  pids+=("$!:$target")
done
status=0
for entry in "${pids[@]}"; do
  pid=${entry%%:*}; target=${entry#*:}
  if wait "$pid"; then echo "fuzz: $target ok"; else echo "fuzz: $target FAILED"; tail -n 40 "$fuzz_dir/$target.log"; status=1; fi
done
exit $status
