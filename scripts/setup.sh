#!/bin/sh
# Installs the Debian packages the project builds, tests and benchmarks with.
# Does nothing when every package is already present.
set -eu

PACKAGES="
build-essential cmake pkg-config git
flex bison
coinor-libcbc-dev coinor-libclp-dev coinor-libosi-dev coinor-libcgl-dev
coinor-libcoinutils-dev coinor-libipopt-dev coinor-libbonmin-dev
coinor-libsymphony-dev libmumps-seq-dev
libgtest-dev libbenchmark-dev
libxml2-utils
clang-14 libclang-rt-14-dev
libadolc-dev coinor-clp coinor-cbc curl gjh-asl-json
coinor-libdylp-dev coinor-libvol-dev
"

missing=""
for p in $PACKAGES; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing="$missing $p"
    fi
done

if [ -z "$missing" ]; then
    exit 0
fi

if [ "$(id -u)" -ne 0 ]; then
    echo "setup.sh: missing packages:$missing; run this script as root to install them" >&2
    exit 1
fi

export DEBIAN_FRONTEND=noninteractive
apt-get update
# shellcheck disable=SC2086
apt-get install -y --no-install-recommends $missing
