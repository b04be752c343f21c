#!/usr/bin/env bash
# Installs what the tests need when it is missing, then builds and runs the whole
# test suite twice: a normal build in build/, and an AddressSanitizer and
# UndefinedBehaviorSanitizer build in build-asan/ that halts on the first report.
# Last, the tests of the worker threads run in a ThreadSanitizer build in build-tsan/.
set -u
cd "$(dirname "$0")/.."
# The documentation test renders every manual page with man.
doc_packages=(man-db)

packages=(g++ cmake make pkg-config libgtest-dev libtiff-dev libgif-dev libcli11-dev libzip-dev admesh)
missing=()
for p in "${packages[@]}" "${doc_packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" -eq 0 ]; then
    echo "installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq && apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null \
      || { echo "could not install: ${missing[*]}" >&2; exit 1; }
  else
    echo "the tests need these packages; install them as root, then run again:" >&2
    echo "  apt-get install ${missing[*]}" >&2
    exit 1
  fi
fi

jobs=$(nproc 2>/dev/null || echo 2)
export ASAN_OPTIONS=halt_on_error=1:detect_leaks=1:abort_on_error=0
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1

run_suite() {  # build-dir, extra cmake options...
  local dir=$1
  shift
  echo "== $dir"
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Release -DSLICEMESH_WERROR=ON -DSLICEMESH_TESTS=ON "$@" >/dev/null \
    && cmake --build "$dir" -j "$jobs" \
    && (cd "$dir" && ctest --output-on-failure -j "$jobs" --timeout 600)
}

# The programs and the tests that run them with several threads; the rest of the suite
# runs on one thread and gains nothing from a third build.
thread_targets=(ordered_tasks_test ordered_streams_test surface_test surface_threads_test meshview_test twinview_test)
thread_tests='RunInOrder|StreamInOrder|MakeWorkers|ThreadCount|Threads|Piece'
run_thread_checks() {
  echo "== build-tsan"
  cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSLICEMESH_WERROR=ON -DSLICEMESH_TESTS=ON \
        -DSLICEMESH_SANITIZE=OFF -DSLICEMESH_TSAN=ON >/dev/null \
    && cmake --build build-tsan -j "$jobs" --target "${thread_targets[@]}" \
    && (cd build-tsan && TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
          ctest --output-on-failure -j "$jobs" --timeout 600 -R "$thread_tests" --no-tests=error)
}

status=0
run_suite build -DSLICEMESH_SANITIZE=OFF || status=1
run_suite build-asan -DSLICEMESH_SANITIZE=ON || status=1
run_thread_checks || status=1
exit $status
