# Sourced by the scripts that run a program in an X display of their own:
# start_virtual_display [LOG] starts Xvfb (its messages into LOG, or nowhere),
# waits until it is ready, exports DISPLAY and sets xvfb_pid, which the
# caller ends. Returns 1 if Xvfb did not start within a minute.
start_virtual_display() {
  # Without -noreset the server starts itself afresh whenever its last client
  # leaves, and refuses the clients that come meanwhile (SDL connects twice).
  exec 3< <(Xvfb -displayfd 1 -screen 0 1280x1024x24 -nolisten tcp -noreset 2>"${1:-/dev/null}")
  xvfb_pid=$!
  local display
  # Ready once it has written its display number and the newline after it.
  read -r -t 60 display <&3 || return 1
  export DISPLAY=:$display
}
