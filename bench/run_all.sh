#!/usr/bin/env bash
# Runs every in-process and process peer comparison in one go, so that a
# regression anywhere shows:
#   bench/run_all.sh [--cpu=N] [--server-cpu=M] [--wall]
# --cpu and --wall go to every benchmark, --server-cpu to the HTTP one only
# (its server's core). Build first with scripts/build bench. Exits non-zero
# when a goal is missed.
set -uo pipefail
cd "$(dirname "$0")/.."
common=()
server=()
for arg in "$@"; do
  case "$arg" in
    --server-cpu=*) server+=("$arg") ;;
    --cpu=*|--wall) common+=("$arg") ;;
    *) echo "unknown option: $arg" >&2; exit 64 ;;
  esac
done
status=0
for name in thumbnail_bench xml_bench http_download_bench gif_bench drawing_bench statistic_bench export_bench \
    chinaren_search_bench update_bench; do
  echo "== $name"
  if [ ! -x build/bench/bench/$name ]; then
    echo "not built (gif_bench needs giflib: libgif-dev)"
    echo
    continue
  fi
  extra=()
  [ "$name" = http_download_bench ] && extra=("${server[@]}")
  build/bench/bench/$name "${common[@]}" "${extra[@]}" || status=1
  echo
done
exit $status
