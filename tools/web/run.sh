#!/usr/bin/env bash
# ./run.sh --web: installs what is missing, builds the web version into
# build-web/ and serves build-web/site/ on http://127.0.0.1:8000/.
#
#   tools/web/run.sh --web [--port N] [--no-serve]
set -euo pipefail
cd "$(dirname "$0")/../.."
. tools/deps.sh

serve=1 port=8000
while [ $# -gt 0 ]; do
  case $1 in
    --web) ;;
    --no-serve) serve=0 ;;
    --port) [ $# -ge 2 ] || { echo "run.sh: --port needs a number" >&2; exit 2; }; port=$2; shift ;;
    --port=*) port=${1#--port=} ;;
    *) echo "run.sh: --web takes only --port N and --no-serve (got $1)" >&2; exit 2 ;;
  esac
  shift
done
if ! [[ $port =~ ^[0-9]{1,5}$ ]] || [ "$port" -lt 1 ] || [ "$port" -gt 65535 ]; then
  echo "run.sh: --port wants a number from 1 to 65535 (got \"$port\")" >&2
  exit 2
fi

cradle_ensure_packages
cradle_ensure_web_packages
tools/web/build.sh build-web
if [ "$serve" -eq 0 ]; then
  echo "The web page is built in build-web/site/ (docs/web.md says how to serve it)."
  exit 0
fi
echo "Serving the game on http://127.0.0.1:$port/ (Ctrl+C stops)"
echo "Loaded once, it starts offline too; docs/web.md says how to put it on a tablet's home screen."
exec python3 -m http.server "$port" --bind 127.0.0.1 --directory build-web/site
