#!/bin/sh
# Stands in for a browser: keeps its arguments, each ended by a NUL, in the
# file browser-arguments of the working folder, and says that it ran.
printf '%s\0' "$@" > browser-arguments
echo "browser ran"
