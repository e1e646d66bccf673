# Sourced by the tests that start a tool in the background and act on it
# once it has got somewhere (begun its outputs, blocked at a FIFO): they wait
# until it has, never for a set time, so that a loaded machine (two cores,
# the sanitizer build) only makes them slower. The limit is there only for a
# tool that never gets there.
#   INTRO_WAIT_SECONDS  that limit (default 120)
wait_limit=${INTRO_WAIT_SECONDS:-120}

# wait_until WHAT COMMAND...: polls COMMAND until it succeeds; at the limit
# the test fails, saying WHAT it waited for.
wait_until() {
  local what=$1 end=$((SECONDS + wait_limit))
  shift
  until "$@"; do
    if [ "$SECONDS" -ge "$end" ]; then
      echo "FAIL: still waiting after $wait_limit s for $what" >&2
      exit 1
    fi
    sleep 0.05
  done
}

# Whether the kernel says where a process sleeps (/proc/PID/wchan; "0" for
# one that runs): this shell sleeps while the command substitution reads it.
wchan_said=no
for _ in 1 2 3; do
  case $(cat /proc/$$/wchan 2>/dev/null) in "" | 0) ;; *) wchan_said=yes; break ;; esac
done

# Whether a thread of process PID is asleep in the kernel where WHERE says:
# fifo-open, opening a FIFO no one has opened the other end of; poll, waiting
# in poll or select (for a pipe no one reads to take more, say). Where the
# kernel does not say where a process sleeps, that it has slept for a while:
# the tools sleep only when they wait.
blocked_in() {  # pid where
  local pattern task
  case $2 in
    fifo-open) pattern='^wait_for_partner$' ;;
    poll) pattern='poll|select' ;;
    *) echo "blocked_in: unknown place $2" >&2; exit 2 ;;
  esac
  if [ "$wchan_said" = no ]; then
    sleeping_for_a_while "$1"
    return
  fi
  for task in /proc/"$1"/task/*; do
    [[ $(cat "$task/wchan" 2>/dev/null) =~ $pattern ]] && return 0
  done
  return 1
}

# Whether process PID has been asleep (and used no processor time) for half
# a second.
sleeping_for_a_while() {  # pid
  local before after
  before=$(cpu_time "$1") && [ "$(process_state "$1")" = S ] || return 1
  sleep 0.5
  after=$(cpu_time "$1") && [ "$(process_state "$1")" = S ] && [ "$before" = "$after" ]
}
process_state() { sed -n 's/^State:[[:space:]]*\(.\).*/\1/p' "/proc/$1/status" 2>/dev/null; }
# utime and stime, fields 14 and 15 of /proc/PID/stat, after the name in brackets.
cpu_time() { local stat; stat=$(cat "/proc/$1/stat" 2>/dev/null) && set -- ${stat##*) } && echo "${12} ${13}"; }

# Whether process PID has ended (or was never there).
ended() { ! kill -0 "$1" 2>/dev/null; }

# Whether folder DIR holds anything (a name that grep, given GREP_ARGUMENTS,
# finds in the list of its names).
holds() {  # dir [grep_argument...]
  local dir=$1
  shift
  [ $# -gt 0 ] || set -- .
  ls -A "$dir" 2>/dev/null | grep -q "$@"
}
