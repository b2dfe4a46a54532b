#!/bin/sh
# run-browser-test.sh DEFAULT_SITE: the browser test on $VELOMIND_WEB_SITE, else DEFAULT_SITE.
set -eu
site=${VELOMIND_WEB_SITE:-$1}
if [ ! -x /usr/bin/python3 ]; then
    echo "skipped: no /usr/bin/python3"
    exit 0
fi
exec /usr/bin/python3 "$(dirname "$0")/browser_test.py" "$site"
