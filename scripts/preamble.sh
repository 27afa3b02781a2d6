# Sourced first by every script here: strict mode, the repository as the working folder, a make
# of our own for the builds, and one list of what to end when the script exits, however it
# exits. Everything a script starts is ended through that list, by its id.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
# Called from make: the build tool below is a make of its own, not a sub-make of ours.
unset MAKEFLAGS MAKELEVEL MFLAGS
root=$(pwd)

# at_exit COMMAND...: run COMMAND when the script exits; the last one added runs first.
kelvane_exit_actions=()
at_exit() { kelvane_exit_actions=("$*" "${kelvane_exit_actions[@]}"); }
kelvane_run_exit_actions() {
  local action
  for action in "${kelvane_exit_actions[@]}"; do eval "$action" || true; done
  kelvane_exit_actions=()
}
trap kelvane_run_exit_actions EXIT

# build PRESET [TARGET...]: configures and builds one of the configurations of
# CMakePresets.json in build/PRESET, printing each target as it is done (a first build takes
# minutes) and the whole log when it fails.
build() {
  local preset=$1; shift
  local dir=build/$preset log started
  local targets=()
  if [ $# -gt 0 ]; then targets=(--target "$@"); fi
  mkdir -p "$dir"
  log="$dir/build.log"
  started=$SECONDS
  echo "== building $preset${targets[*]:+ (${targets[*]:1})}: $(preset_description "$preset")"
  if ! { cmake --preset "$preset" -B "$dir" >"$log" 2>&1 &&
         cmake --build "$dir" -j"$(nproc)" "${targets[@]}" 2>&1 | tee -a "$log" |
           sed -unE 's/^\[ *([0-9]+)%\] Built target (.*)$/   [\1%] \2/p'; }; then
    cat "$log" >&2
    echo "build: the $preset build failed" >&2
    return 1
  fi
  echo "   built $preset in $((SECONDS - started)) s"
}

# The displayName CMakePresets.json gives a configure preset.
preset_description() {
  python3 -c 'import json, sys
for p in json.load(open("CMakePresets.json"))["configurePresets"]:
    if p["name"] == sys.argv[1]: print(p.get("displayName", ""))' "$1"
}

# The Wine environment of scripts/wine-env.sh (which build runs here, the throwaway prefix and
# display), ended when the script exits.
use_wine() {
  . scripts/wine-env.sh
  at_exit wine_env_stop
}

# The program's home code page, 936, for Wine processes started from here on.
use_chinese_locale() {
  export LANG=zh_CN.UTF-8 LC_ALL=zh_CN.UTF-8
}

# start_and_await BUILD_DIR WORK_DIR SECONDS: starts BUILD_DIR's kelvane.exe under Wine (in the
# prefix and on the display set up already), ended when the script exits, and has BUILD_DIR's
# await_window (tests/resources) wait up to SECONDS for its window, click Initialize and wait
# for the template to be drawn. The window's rectangle is then in WORK_DIR/rect.txt as
# "left top width height"; fails, with await_window's log, when that did not happen in time.
start_and_await() {
  local build=$1 work=$2 seconds=$3 app
  mkdir -p "$work"
  # A GUI program under wine keeps its stdout open: never read it through a pipe.
  wine "$build/ui/kelvane.exe" >"$work/program.log" 2>&1 </dev/null &
  app=$!
  at_exit "kill $app 2>/dev/null; wait $app 2>/dev/null"
  if ! timeout $((seconds + 30)) wine "$build/tests/resources/await_window.exe" "$seconds" \
      >"$work/rect.txt" 2>"$work/await.log" </dev/null; then
    echo "$(basename "$0" .sh): the window of $build/ui/kelvane.exe did not come up and take the template" >&2
    cat "$work/await.log" >&2
    return 1
  fi
}
