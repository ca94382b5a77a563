# Sourced by ./test: a private PulseAudio server with a null sink, living in a
# temporary runtime folder, so that tests play through a real audio server
# without touching the user's own. pulse_start fails (status 1) when the
# server does not come up; it then also sets TELVARO_REQUIRE_PULSE, so that
# the audio tests fail instead of skipping if they are run all the same.
pulse_start() {
  export TELVARO_PULSE_DIR
  TELVARO_PULSE_DIR=$(mktemp -d /tmp/telvaro-pulse.XXXXXX)
  export XDG_RUNTIME_DIR="$TELVARO_PULSE_DIR"
  export PULSE_RUNTIME_PATH="$TELVARO_PULSE_DIR/pulse"
  export PULSE_STATE_PATH="$TELVARO_PULSE_DIR/state"
  export HOME_BEFORE_PULSE="$HOME"
  mkdir -p "$PULSE_RUNTIME_PATH" "$PULSE_STATE_PATH"
  pulseaudio --daemonize=yes --exit-idle-time=-1 --disallow-exit \
             --log-target=file:"$TELVARO_PULSE_DIR/pulse.log" \
             -n --load="module-native-protocol-unix" \
             --load="module-null-sink sink_name=telvaro_null sink_properties=device.description=Telvaro_Null_Sink" \
             >/dev/null 2>&1 || true
  for _ in $(seq 1 50); do
    if pactl info >/dev/null 2>&1; then break; fi
    sleep 0.1
  done
  export TELVARO_REQUIRE_PULSE=1
  if pactl info >/dev/null 2>&1; then
    export TELVARO_PULSE=1
    pactl set-default-sink telvaro_null >/dev/null 2>&1 || true
    return 0
  fi
  echo "error: the private PulseAudio server did not start; see $TELVARO_PULSE_DIR/pulse.log" >&2
  [ -f "$TELVARO_PULSE_DIR/pulse.log" ] && tail -n 20 "$TELVARO_PULSE_DIR/pulse.log" >&2
  return 1
}

pulse_stop() {
  pulseaudio --kill >/dev/null 2>&1 || true
  [ -n "${TELVARO_PULSE_DIR:-}" ] && rm -rf "$TELVARO_PULSE_DIR"
}
