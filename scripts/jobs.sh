# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced by the build scripts with their arguments: takes -j N (also -jN,
# --jobs N, --jobs=N) out of them into the array args, and exports
# CORVANE_JOBS, the number of parallel jobs of builds and tests: from -j,
# else from the environment, else every processor.
args=()
while [ $# -gt 0 ]; do
  case "$1" in
    -j | --jobs)
      if [ $# -lt 2 ]; then
        echo "$1 needs the number of parallel jobs" >&2
        exit 2
      fi
      CORVANE_JOBS=$2
      shift 2 ;;
    -j?*) CORVANE_JOBS=${1#-j}; shift ;;
    --jobs=*) CORVANE_JOBS=${1#--jobs=}; shift ;;
    *) args+=("$1"); shift ;;
  esac
done
CORVANE_JOBS=${CORVANE_JOBS:-$(nproc)}
case "$CORVANE_JOBS" in
  '' | *[!0-9]* | 0 | 0*)
    echo "The number of parallel jobs must be a whole number from 1, not '$CORVANE_JOBS'" >&2
    exit 2 ;;
esac
export CORVANE_JOBS
