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
            wineboot --init </dev/null >/dev/null 2>&1
            # The new prefix goes on settling after wineboot returns; programs started meanwhile
            # were seen to get a terminal's keys only a line at a time. It has settled when its
            # server ends; a session is then started again here, with no terminal or pipe of a
            # test's for its lasting processes to hold.
            wineserver -w
            wine wineboot </dev/null >/dev/null 2>&1
            touch "$prefix/.made"
        fi
    ) 9>"$prefix.lock"
fi
exec wine "$@"
