# Shared by the fuzzing steps in scripts/ci.d (sourced, not run): builds a
# fuzz target's folder with clang and runs the target on a corpus of the
# build, the seed folders only read. KS_FUZZ_SECONDS sets another time than
# the step's own, KS_FUZZ_ARGS adds libFuzzer arguments. A crash, a sanitizer
# report, a leak or an input that takes longer than 10 seconds fails the step.

# fuzz_build <source folder> <build folder>
fuzz_build() {
    cmake -S "$1" -B "$2" \
        -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 -DCMAKE_BUILD_TYPE=RelWithDebInfo
    cmake --build "$2" -j "$(nproc)"
    mkdir -p "$2/corpus"
}

# fuzz_run <build folder> <target> <seconds> <dictionary> <seed folder>...
# Standard output carries the readers' notices; libFuzzer reports on standard error.
fuzz_run() {
    build_dir=$1
    target=$2
    seconds=$3
    dictionary=$4
    shift 4
    # shellcheck disable=SC2086
    "$build_dir/$target" -max_total_time="${KS_FUZZ_SECONDS:-$seconds}" -timeout=10 -max_len=8192 -close_fd_mask=1 \
        -dict="$dictionary" -artifact_prefix="$build_dir/" ${KS_FUZZ_ARGS:-} "$build_dir/corpus" "$@"
}
