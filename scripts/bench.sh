#!/usr/bin/env bash
# Times Read, Add, Save, Initialize and Clear of the real program on hosts files of 100 KB,
# 1 MB and 5 MB, and Read of a 4 MB list shaped like the block lists people keep, beside the
# bare edit control doing the same work, under Wine with code page 936, in a prefix and on a
# virtual display of its own. Prints one table; every process it starts ends.
# BENCH_REPEATS sets the runs per measurement (the best one counts), 3 by default.
. "$(dirname "$0")/preamble.sh"

bash scripts/setup.sh
# The 32-bit program, or a 64-bit build of it where this machine runs no 32-bit code.
use_wine
build "$KELVANE_WINE_ARCH" kelvane kelvane_bench
build="$root/build/$KELVANE_WINE_ARCH"
work="$root/build/bench-$KELVANE_WINE_ARCH"
data="$work/data"

# Lines of 31 bytes, "0.0.0.0 ads000000.example.com" and CR LF, each number once.
make_hosts() { # file bytes
  awk -v lines=$(($2 / 31)) 'BEGIN { for (i = 0; i < lines; i++) printf "0.0.0.0 ads%06d.example.com\r\n", i }' >"$1"
}
# A block list as people keep one, made up here (every name is under example.*): a header and
# sections whose comments carry UTF-8 symbols and Chinese, blank lines, entries split by spaces
# or TABs, some with a comment of their own (one in fifty with a symbol), some commented out,
# a few for IPv6.
make_list() { # file bytes
  LC_ALL=C awk -v size="$2" 'BEGIN {
    line[0] = "0.0.0.0 ads%06d.example.com"
    line[1] = "0.0.0.0\ttrack-%06d.metrics.example.net"
    line[2] = "127.0.0.1 pixel%06d.example.org # telemetry"
    line[3] = "0.0.0.0\tcdn%06d.ads.example.com\t# ads"
    line[4] = "0.0.0.0 www.banner%06d.example.io"
    line[5] = ":: ads%06d.example.com"
    line[6] = "# 0.0.0.0 allowed%06d.example.com"
    out = "# Title: Kelvane benchmark block list — made up, every name under example.*\r\n"
    out = out "# ✓ ads · trackers · malware / 广告 · 追踪 · 恶意软件 © nobody\r\n#\r\n"
    out = out "127.0.0.1 localhost\r\n::1 localhost\r\n"
    printf "%s", out; total = length(out)
    for (i = 0; total < size; i++) {
      if (i % 500 == 0) {
        out = sprintf("\r\n# ─── Section %d: 第%d节 ✓ ───────────────\r\n#\r\n", i / 500 + 1, i / 500 + 1)
        printf "%s", out; total += length(out)
      }
      out = sprintf(line[i % 7] (i % 50 == 49 ? " # ❌ 广告 ★" : "") "\r\n", i)
      printf "%s", out; total += length(out)
    }
  }' >"$1"
}
mkdir -p "$data"
make_hosts "$data/hosts-100k" $((100 * 1024))
make_hosts "$data/hosts-1m" $((1024 * 1024))
make_hosts "$data/hosts-5m" $((5 * 1024 * 1024))
make_list "$data/hosts-list" $((4 * 1024 * 1024))

winpath() { printf 'Z:%s' "${1//\//\\}"; }

wine_env_start_display
use_chinese_locale
wine_env_start "$work/prefix"

out="$work/bench.txt"
rc=0
# The program's windows keep wine's stdout open, so the table goes to a file, read afterwards.
timeout 1200 wine "$build/tests/bench/kelvane_bench.exe" --repeats "${BENCH_REPEATS:-3}" \
  "$(winpath "$build/ui/kelvane.exe")" \
  "$(winpath "$data/hosts-100k")" "$(winpath "$data/hosts-1m")" "$(winpath "$data/hosts-5m")" \
  --list "$(winpath "$data/hosts-list")" \
  >"$out" 2>"$work/bench-errors.txt" || rc=$?
# Where a Save of 5 MB spends its time, step by step, in the program's own store.
if [ $rc -eq 0 ]; then
  timeout 300 wine "$build/tests/bench/kelvane_bench.exe" --save-steps "$(winpath "$data/hosts-5m")" \
    "${BENCH_REPEATS:-5}" >>"$out" 2>>"$work/bench-errors.txt" || rc=$?
fi
cat "$out"
if [ $rc -ne 0 ]; then
  cat "$work/bench-errors.txt" >&2
  echo "bench: failed (exit $rc)" >&2
fi
exit $rc
