#!/usr/bin/env bash
# Builds one fuzz harness as a libFuzzer program (clang, ASan + UBSan, in build-fuzz/) and runs it.
# Usage: scripts/fuzz.sh NAME [SECONDS] [extra libFuzzer options...]
#        scripts/fuzz.sh --list
# NAME is a folder of fuzz/ (see --list). The run lasts SECONDS (default 60) on the working corpus
# build-fuzz/corpus/NAME/, which starts as a copy of fuzz/NAME/seeds/ and keeps what the fuzzer
# adds from one run to the next. An input that crashes the harness is written to
# build-fuzz/crashes/NAME/; replay it with build/fuzz/qv_fuzz_replay_NAME FILE.
set -euo pipefail
cd "$(dirname "$0")/.."

harnesses()
{
    for folder in fuzz/*/; do
        name=$(basename "$folder")
        [ -f "fuzz/$name/${name}_fuzz.cpp" ] && echo "$name"
    done
}

if [ "${1:-}" = "--list" ]; then
    harnesses
    exit 0
fi
if [ $# -lt 1 ] || [ "${1:-}" = "--help" ] || [ "${1:-}" = "-h" ]; then
    sed -n '2,8s/^# \{0,1\}//p' "$0" >&2
    exit 2
fi

name=$1
seconds=${2:-60}
shift $(( $# >= 2 ? 2 : 1 ))
known=$(harnesses)
if ! grep -qx -- "$name" <<< "$known"; then
    echo "fuzz: no harness \"$name\"; the harnesses are:" >&2
    echo "$known" >&2
    exit 2
fi
case "$seconds" in
    ''|*[!0-9]*) echo "fuzz: SECONDS must be a whole number, not \"$seconds\"" >&2; exit 2 ;;
esac

# The build's own packages, then clang and its runtime libraries (libFuzzer is in libclang-rt).
"$(dirname "$0")/install-deps.sh" >&2
fuzz_packages=(clang libclang-rt-14-dev)
missing=()
for p in "${fuzz_packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done
if [ ${#missing[@]} -gt 0 ]; then
    sudo_cmd=()
    if [ "$(id -u)" -ne 0 ]; then
        sudo_cmd=(sudo)
    fi
    export DEBIAN_FRONTEND=noninteractive
    echo "fuzz: installing ${missing[*]}" >&2
    "${sudo_cmd[@]}" apt-get update -q
    "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# A build of its own: every library instrumented for coverage and sanitized, with the harnesses
# linked against libFuzzer. Only the one harness and the libraries it uses are built.
build_dir=build-fuzz
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g1" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1" \
    -DQV_FUZZ=ON -DQV_BUILD_TESTS=OFF -DQV_BUILD_BENCH=OFF -DQV_CCACHE=ON >&2
cmake --build "$build_dir" --target "qv_fuzz_$name" >&2

corpus="$build_dir/corpus/$name"
crashes="$build_dir/crashes/$name"
mkdir -p "$corpus" "$crashes"
cp -n "fuzz/$name/seeds/"* "$corpus/"

# The harnesses decode with asserts on and report wrong results by aborting; leaks are findings too.
export ASAN_OPTIONS="${ASAN_OPTIONS:-abort_on_error=1:detect_leaks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"

echo "fuzz: running $name for $seconds s on $corpus" >&2
started="$build_dir/crashes/.started-$name"
touch "$started"
status=0
"$build_dir/fuzz/qv_fuzz_$name" -max_total_time="$seconds" -artifact_prefix="$crashes/" \
    -print_final_stats=1 "$@" "$corpus" || status=$?

found=$(find "$crashes" -type f -newer "$started" | sort)
if [ -n "$found" ]; then
    echo "fuzz: inputs that failed the harness are in $crashes/:" >&2
    echo "$found" >&2
    echo "fuzz: replay one with build/fuzz/qv_fuzz_replay_$name FILE (or $build_dir/fuzz/qv_fuzz_$name FILE)" >&2
elif [ "$status" -eq 0 ]; then
    echo "fuzz: $name ran $seconds s and found nothing" >&2
fi
exit "$status"
