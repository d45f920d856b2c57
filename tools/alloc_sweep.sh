#!/usr/bin/env bash
# The allocation-failure sweep: each script test and each reader's harness
# over each of its seeds runs with its N-th counted allocation failing
# (core/alloc_fail.h), for N = 1, 2, 3, ... until a run ends without reaching
# the failure. A script must end with the out-of-memory error ("Insufficient
# memory", printed or caught by the script) or give its expected output; a
# harness (tests/fuzz/replay_main.cpp) must end its run or let the
# out-of-memory error out, its own checks holding. A crash, a hang, a
# sanitizer report (a leak included) or any other output is a finding.
#
#   bash tools/alloc_sweep.sh [--ci] [--jobs J] [--build DIR] [TARGET ...]
#
# A target is a script (tests/scripts/NAME.qv) or a harness's name
# (png_decode, as in tests/fuzz/png_decode_fuzz.cpp). Without targets it
# sweeps every script test and every harness; --ci sweeps the set CI runs.
# DIR (default build) is configured and the runner and harness replays are
# built there; a sanitizer build (build-asan) also finds leaks. J targets
# run at a time (default 4).
set -uo pipefail
cd "$(dirname "$0")/.."

# The CI set: scripts whose natives allocate most kinds of value (bytes,
# escapes, digests and ciphers, arrays at their bounds), one whose own
# operations print nested and self-holding arrays and concatenate them,
# and every reader but the two whose hundreds of seeds repeat the others'
# code (ini, manifest: the whole sweep keeps them).
ci_scripts=(bytes_class string_escape data_crypto array_bounds array_properties)
# A world whose contact handler is called from inside the physics library's
# step (37 runs).
ci_scripts+=(physics_world_basic)
# A pattern compiled and searched (29 runs).
ci_scripts+=(regexp_search_memory)
ci_readers=(canvas_text compile compiled_code date_text desktop_input http_status_line jpeg_decode markup
            native_library_name number_date perspective_draw png_decode printf regexp scanf scroll_input
            sound_module sound_ogg sound_wav stored_value svg_path text_layout unzip url utf8 walk_code
            xml_scanner)

build=build
jobs=4
targets=()
while (($#)); do
  case "$1" in
    --ci)
      for s in "${ci_scripts[@]}"; do targets+=("tests/scripts/$s.qv"); done
      targets+=("${ci_readers[@]}")
      shift ;;
    --jobs) jobs=$2; shift 2 ;;
    --build) build=$2; shift 2 ;;
    *) targets+=("$1"); shift ;;
  esac
done
if ((${#targets[@]} == 0)); then
  targets=(tests/scripts/*.qv)
  for src in tests/fuzz/*_fuzz.cpp; do targets+=("$(basename "$src" _fuzz.cpp)"); done
fi

if [[ ! -f $build/build.ninja ]]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null || exit 1
fi
# The sanitizer build's own runner keeps the sanitizer's operator new, which
# is not counted: scripts run there under the runner made for the sweep.
script_runner=qvrun
grep -qx 'QV_SANITIZE:BOOL=ON' "$build/CMakeCache.txt" && script_runner=qvrun_counted
binaries=("$script_runner")
for t in "${targets[@]}"; do
  [[ $t == *.qv ]] || binaries+=("${t%_fuzz}_fuzz_replay")
done
ninja -C "$build" -j "$jobs" "${binaries[@]}" >/dev/null || { echo "alloc_sweep: build failed" >&2; exit 1; }
bin=$(realpath "$build/bin")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

# A script: the runner starts and compiles it once, then forks one run per N
# (QV_FAIL_ALLOC_EACH, core/alloc_fail.h); each run is judged as it would be
# alone. A runner that never armed the count (a script that does not
# compile) is the one run.
sweep_script() {
  local script=$1 log=$2 tmp=$3
  local dir name expected zone n runner status out err before_out before_err mark problem findings=0
  dir=$(dirname "$script")
  name=$(basename "$script" .qv)
  expected=$PWD/${script%.qv}.out
  zone=UTC
  [[ -f $dir/$name.tz ]] && zone=$(head -n 1 "$dir/$name.tz")
  rm -rf "$tmp.runs"
  mkdir "$tmp.runs"
  (cd "$dir" && QV_FAIL_ALLOC_EACH="$tmp.runs" TZ=$zone LC_ALL=C "$bin/$script_runner" "$name.qv" >"$tmp.out" 2>"$tmp.err")
  runner=$?
  n=0
  while :; do
    n=$((n + 1))
    out=$tmp.runs/$n.out err=$tmp.runs/$n.err mark=$tmp.runs/$n.mark
    # A run's streams follow what the runner printed before it forked (the
    # compiler's warnings).
    before_out=$tmp.out before_err=$tmp.err
    if [[ -f $tmp.runs/$n.status ]]; then
      status=$(cat "$tmp.runs/$n.status")
    elif ((n == 1)); then
      out=$tmp.out err=$tmp.err status=$runner before_out=/dev/null before_err=/dev/null
    else
      { echo "FINDING $script N=$n: the runner stopped before this run (exit $runner)"; head -n 5 "$tmp.err" | sed 's/^/    /'; } >>"$log"
      findings=$((findings + 1))
      break
    fi
    cat "$before_out" "$out" "$before_err" "$err" >"$tmp.all"
    ((status != 0)) && echo "[exit $status]" >>"$tmp.all"
    problem=""
    if grep -q "Sanitizer\|runtime error:" "$err"; then
      problem="sanitizer report"
    elif ((status >= 124)); then
      problem="crash or hang (exit $status)"
    elif [[ ! -e $mark ]]; then
      cmp -s "$tmp.all" "$expected" || problem="output differs with no failure"
    elif ! grep -q "Insufficient memory" "$tmp.all" && ! cmp -s "$tmp.all" "$expected"; then
      problem="wrong answer after the failure"
    fi
    if [[ -n $problem ]]; then
      { echo "FINDING $script N=$n: $problem"; head -n 5 "$err" | sed 's/^/    /'; } >>"$log"
      findings=$((findings + 1))
    fi
    [[ -e $mark ]] || break
  done
  rm -rf "$tmp.runs"
  echo "$script: $((n - 1)) runs, $findings finding(s)" >>"$log"
}

# A harness: one replay process sweeps a batch of seeds, one after another
# (a process per seed would spend the sweep starting processes), and starts
# again after the run that crashed or hung. Its output tells the seed: a
# seed's runs end with its "swept" line.
batch_size=25
sweep_reader() {
  local name=${1%_fuzz} log=$2 tmp=$3
  local seeds=(tests/fuzz/corpus/${name}_fuzz/*)
  local at=0 from=1 status finished last swept_runs found partial runs=0 findings=0 batch
  while ((at < ${#seeds[@]})); do
    batch=("${seeds[@]:at:batch_size}")
    timeout 300 "$bin/${name}_fuzz_replay" --from "$from" "${batch[@]}" >"$tmp.out" 2>"$tmp.err"
    status=$?
    # Its findings named by seed, the count of runs and of seeds swept, and
    # the last run started.
    read -r finished last < <(awk -v from="$from" -v name="$name" -v seeds="${batch[*]}" -v findings_log="$log" -v counts="$tmp.counts" '
      BEGIN { split(seeds, seed, " "); k = 1; runs = 0; last = 0; found = 0 }
      /^run / { last = $2 }
      /^FINDING / { sub(/^FINDING /, ""); print "FINDING " name " " seed[k] " N=" $0 >> findings_log; ++found }
      /^swept / { runs += $2 - (k == 1 ? from : 1) + 1; ++k; last = 0 }
      END { print k - 1, last; print runs, found, (k == 1 ? last - from + 1 : last) > counts }' "$tmp.out")
    read -r swept_runs found partial <"$tmp.counts"
    runs=$((runs + swept_runs))
    findings=$((findings + found))
    if grep -q "Sanitizer\|runtime error:" "$tmp.err" || ((status > 1)); then
      if ((finished < ${#batch[@]})); then
        echo "FINDING $name ${batch[finished]} N=$last: exit $status" >>"$log"
      else
        # A leak is reported only as the process ends: its seed is not known.
        echo "FINDING $name ${batch[0]} .. ${batch[-1]}: exit $status" >>"$log"
      fi
      head -n 5 "$tmp.err" | sed 's/^/    /' >>"$log"
      findings=$((findings + 1))
      # Go on after the run that ended the process.
      if ((status > 1 && finished < ${#batch[@]} && last > 0)); then
        runs=$((runs + partial))
        at=$((at + finished))
        from=$((last + 1))
        continue
      fi
    fi
    at=$((at + ${#batch[@]}))
    from=1
  done
  echo "$name: ${#seeds[@]} seed(s), $runs runs, $findings finding(s)" >>"$log"
}

started=$(date +%s)
i=0
for t in "${targets[@]}"; do
  i=$((i + 1))
  if [[ $t == *.qv ]]; then
    if [[ -f $t ]]; then
      sweep_script "$t" "$work/$i.log" "$work/$i" &
    else
      echo "FINDING $t: no such script" >"$work/$i.log"
    fi
  elif [[ -x $bin/${t%_fuzz}_fuzz_replay ]]; then
    sweep_reader "$t" "$work/$i.log" "$work/$i" &
  else
    echo "FINDING $t: no such harness" >"$work/$i.log"
  fi
  while (($(jobs -rp | wc -l) >= jobs)); do wait -n; done
done
wait
cat "$work"/*.log 2>/dev/null | sort -t: -k1,1 -s
findings=$(cat "$work"/*.log 2>/dev/null | grep -c '^FINDING')
runs=$(cat "$work"/*.log 2>/dev/null | grep -o ' [0-9]* runs' | awk '{s += $1} END {print s + 0}')
echo "alloc_sweep: ${#targets[@]} targets, $runs runs, $findings finding(s), $(($(date +%s) - started)) s"
((findings == 0))
