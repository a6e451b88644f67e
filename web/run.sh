#!/usr/bin/env bash
# ./run web [test] [--vendor DIR] [--port N]
#   builds the page (web/build.sh), then serves build/web/page on 127.0.0.1, or with "test" runs
#   the browser tests in headless Chromium (web/test_page.py).
set -euo pipefail
cd "$(dirname "$0")/.."
action=serve
port=8080
build_args=()
while [ $# -gt 0 ]; do
  case "$1" in
    test) action=test; shift ;;
    --vendor) build_args+=(--vendor "${2:?--vendor needs a folder}"); shift 2 ;;
    --port) port=${2:?--port needs a number}; shift 2 ;;
    *) echo "./run web: unknown option $1 (see web/README.md)" >&2; exit 2 ;;
  esac
done
case "$port" in ''|*[!0-9]*) echo "./run web: --port takes a number" >&2; exit 2 ;; esac
web/build.sh "${build_args[@]}"
if [ "$action" = test ]; then
  # The showcase test compares the page's picture with the desktop program's.
  cmake --build --preset default --target washroom
  exec python3 web/test_page.py --page build/web/page --native build/default/washroom
fi
echo "web: serving the game at http://127.0.0.1:$port/ (Ctrl+C ends)"
exec python3 -m http.server "$port" --bind 127.0.0.1 --directory build/web/page
