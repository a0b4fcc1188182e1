#!/bin/sh
# Runs COMMAND, and once more if it fails, leaving the first run's output above the second.
# For a test whose failures include a sound server's own occasional fault that nothing in the
# program can prevent: a second failure fails the test, so a fault of ours still shows.
"$@" && exit 0
echo "once-more: the run above failed; running it once more" >&2
exec "$@"
