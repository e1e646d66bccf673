# Sourced by the project's scripts: runs their steps with one line each.
# A step's output goes to its own log, build/logs/NAME.log; on a terminal the
# build's progress line shows while it runs; only a failure shows the log's
# last lines, or what the step's command put in the file STEP_FAILURE_TEXT
# names for it (the failing tests' own output, where the log is ctest's
# progress). A step that cannot be taken here (a tool that is missing) ends
# with status 77 after a line "skipped: WHY", and is reported as skipped, not
# as failed. With STEP_RESULTS naming a file, each step's outcome is added to
# it as a line "name<TAB>passed|failed|skipped<TAB>detail", for a summary.
# Steps that run ctest are scripts/ctest-steps.sh's.
#   INTRO_LOG_DIR    where the logs go (default logs/ in INTRO_BUILD_DIR, or build/logs)
#   STEP_TAIL_LINES  how many lines of a failed step's log, or of each failed
#                    test's output, to show (default 40; all of them when CI
#                    is set)

step_skip=77
step_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
step_log_dir=${INTRO_BUILD_DIR:-build}/logs
[[ $step_log_dir == /* ]] || step_log_dir=$step_root/$step_log_dir
step_log_dir=${INTRO_LOG_DIR:-$step_log_dir}

# step_record NAME passed|failed|skipped DETAIL
step_record() {
  [ -z "${STEP_RESULTS:-}" ] || printf '%s\t%s\t%s\n' "$1" "$2" "$3" >>"$STEP_RESULTS"
}

# The log's name as the user would type it from the project's folder.
step_log_name() {
  local log=$step_log_dir/$1.log
  printf '%s' "${log#"$step_root"/}"
}

# Copies its input into the log named by $1; on a terminal it shows the
# build's and the tests' progress lines, each over the last, after $2.
step_progress() {
  local log=$1 prefix=$2 line columns=80 progress=0
  if [ -t 1 ]; then
    progress=1
    columns=$(tput cols 2>/dev/null || echo 80)
  fi
  local pattern='^\[[0-9]+/[0-9]+\]|^ *[0-9]+/[0-9]+ Test +#|^(Get:[0-9]+|Unpacking|Setting up) '
  while IFS= read -r line; do
    printf '%s\n' "$line" >&3
    if [ "$progress" -eq 1 ] && [[ $line =~ $pattern ]]; then
      line="$prefix $line"
      printf '\r\033[K%s' "${line:0:columns-1}"
    fi
  done 3>>"$log"
  [ "$progress" -eq 0 ] || printf '\r\033[K'
}

# The reason a step's command gave for its outcome: its last line starting
# with "skipped: " or "failed: " (the word taken off), if any.
step_reason() {
  sed -n -E 's/^(skipped|failed): //p' "$1" | tail -n 1
}

# How many lines of a failure to show: all of them under CI, whose log is
# all there is to read.
step_tail_lines() {
  if [ -n "${CI:-}" ] && [ "${CI:-}" != false ]; then
    echo "${STEP_TAIL_LINES:-1000000}"
  else
    echo "${STEP_TAIL_LINES:-40}"
  fi
}

# step NAME COMMAND...: runs COMMAND as the step NAME (its log is named after
# it). Returns the command's status (77: skipped).
step() {
  local name=$1; shift
  local file=${name// /-}
  local log=$step_log_dir/$file.log failure_text=$step_log_dir/$file.failure.txt
  mkdir -p "$step_log_dir"
  : >"$log"
  rm -f "$failure_text"
  local start=$SECONDS status errexit=0
  [[ $- == *e* ]] && errexit=1
  if [ -t 1 ]; then printf '%s ...' "$name"; else echo "$name ..."; fi
  set +e
  STEP_FAILURE_TEXT=$failure_text "$@" </dev/null 2>&1 | step_progress "$log" "$name ..."
  status=${PIPESTATUS[0]}
  local took="$((SECONDS - start)) s" reason
  reason=$(step_reason "$log")
  case $status in
    0)
      echo "$name: passed ($took)"
      step_record "$name" passed "$took" ;;
    "$step_skip")
      reason=${reason:-$(tail -n 1 "$log")}
      echo "$name: skipped: $reason"
      step_record "$name" skipped "$reason" ;;
    *)
      if [ -s "$failure_text" ]; then
        sed 's/^/  | /' "$failure_text"
      else
        tail -n "$(step_tail_lines)" "$log" | sed 's/^/  | /'
      fi
      # A program that is not there says so in the log's last such line.
      [ -n "$reason" ] || [ "$status" -ne 127 ] ||
        reason=$(sed -n -E 's/.*: ([^:]+: command not found)$/\1/p' "$log" | tail -n 1)
      reason=${reason:-exit status $status}
      echo "$name: failed: $reason (log: $(step_log_name "$file"))"
      step_record "$name" failed "$reason (log: $(step_log_name "$file"))" ;;
  esac
  rm -f "$failure_text"
  [ "$errexit" -eq 0 ] || set -e
  return "$status"
}

# step_needs PROGRAM WHAT LIST, inside a step: where PROGRAM is not on PATH,
# says which package list brings it and returns the skip status.
step_needs() {
  command -v "$1" >/dev/null 2>&1 && return 0
  echo "skipped: $2 needs $1, which is not installed (bash scripts/install-packages.sh $3 installs it)"
  return "$step_skip"
}
