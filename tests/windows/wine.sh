#!/usr/bin/env bash
# wine.sh PREFIX PROGRAM [ARG...]: runs a Windows program under Wine in the prefix PREFIX,
# which is made the first time (wineboot takes some seconds; the lock lets parallel tests wait
# for one making instead of each starting its own). Wine's own messages are off unless
# WINEDEBUG says otherwise; its exit code is the program's.
set -euo pipefail
prefix=$1
shift
export WINEPREFIX="$prefix" WINEDEBUG="${WINEDEBUG:--all}"
# No Mono or Gecko: console programs need neither, and without them the prefix is made quickly.
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
if [ ! -e "$prefix/.made" ]; then
    mkdir -p "$(dirname "$prefix")"
    (
        flock 9
        if [ ! -e "$prefix/.made" ]; then
            # A new prefix goes on settling after wineboot returns, and programs in a terminal
            # started meanwhile were seen to get its keys only a line at a time: it has settled
            # when the session that made it has ended. Wine's session is then started again as
            # it was made, here, with no program's terminal or pipe for its services to hold,
            # for the programs to come to join.
            wineboot --init </dev/null >/dev/null 2>&1
            wineserver -w
            wineboot --init </dev/null >/dev/null 2>&1
            touch "$prefix/.made"
        fi
    ) 9>"$prefix.lock"
fi
exec wine "$@"
