#!/bin/bash
# A learner's whole session under Orca on a private display, audio server and
# D-Bus session: lesson, copy, Compare Text, Progress view, Send Practice.
# Orca speaks through speech-dispatcher's dummy module; what it said is taken
# from its debug log (SPEECH OUTPUT lines) into transcript.txt. Needs orca and
# speech-dispatcher (not installed by deps.sh). Usage: scripts/orca-transcript.sh [telvaro binary]
set -u
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BIN=${1:-$ROOT/build/test/telvaro}
W=$(mktemp -d /tmp/telvaro-orca.XXXXXX); mkdir -p $W/home/.config/speech-dispatcher $W/prefs
printf 'AddModule "dummy" "sd_dummy" ""\nDefaultModule dummy\nAudioOutputMethod "libao"\nLogDir "%s"\n' "$W" > $W/home/.config/speech-dispatcher/speechd.conf
export HOME=$W/home
mkdir -p $W/home/.config/Marlund
printf '[SETTINGS]\nSOUNDCARD=Telvaro_Null_Sink\nLESSONLENGTH=1\nSPEED=20\nSPEEDEFF=20\n' > $W/home/.config/Marlund/Telvaro.conf
D=:171
Xvfb $D -screen 0 1280x900x24 -nolisten tcp >$W/xvfb.log 2>&1 & XPID=$!
sleep 1.5
export DISPLAY=$D
openbox --sm-disable >$W/openbox.log 2>&1 & OBPID=$!
sleep 1
source "$ROOT/scripts/pulse-env.sh"; pulse_start
eval $(dbus-launch --sh-syntax)
echo "bus $DBUS_SESSION_BUS_ADDRESS pid $DBUS_SESSION_BUS_PID"
dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress >/dev/null
dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.freedesktop.DBus.Properties.Set string:org.a11y.Status string:IsEnabled variant:boolean:true >/dev/null
orca -d braille -d main-window -d splash-window -u $W/prefs --debug-file=$W/orca.log >$W/orca.out 2>&1 & ORCAPID=$!
sleep 6
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_QPA_PLATFORM=xcb ASAN_OPTIONS=detect_leaks=0
$BIN >$W/telvaro.out 2>&1 & TPID=$!
sleep 6
WID=$(xdotool search --sync --name '^Telvaro$' | head -1)
xdotool windowactivate --sync $WID; sleep 2
mark() { echo "$(date +%H:%M:%S.%N | cut -c1-15) - === $1" >> $W/marks; }
k() { xdotool key --delay 80 "$@"; }
mark "Tab round: lists and buttons"; for i in $(seq 1 6); do k Tab; sleep 0.8; done
mark "Down in the Effective Speed list"; k Down; sleep 1.5
mark "back to the copy"; k Escape; sleep 0.3; xdotool windowactivate --sync $WID; sleep 1
mark "Ctrl+Enter: start lesson"; k ctrl+Return; sleep 4
mark "copy"; xdotool type --delay 200 "km"; sleep 2
mark "Ctrl+S stop"; k ctrl+s; sleep 2
mark "F7 compare"; k F7; sleep 3
mark "Enter closes the score box"; k Return; sleep 2
mark "F10 progress"; k F10; sleep 3
mark "Tab through progress"; for i in $(seq 1 7); do k Tab; sleep 1; done
mark "Escape closes progress"; k Escape; sleep 2
mark "F9 send practice on"; k F9; sleep 2
mark "keying E T (space)"; xdotool keydown space; sleep 0.06; xdotool keyup space; sleep 0.4; xdotool keydown space; sleep 0.3; xdotool keyup space; sleep 2.5
mark "F9 send practice off"; k F9; sleep 3
mark "end"
kill $TPID; sleep 1; kill $ORCAPID; sleep 0.5
kill $DBUS_SESSION_BUS_PID $OBPID $XPID 2>/dev/null
pulse_stop
{ grep -oE "[0-9:.]{15} - SPEECH OUTPUT: .*" $W/orca.log; cat $W/marks; } | sort | sed -E "s/^[0-9:.]+ - //; s/^SPEECH OUTPUT: //; s/'( voice=[a-z]+)?( ?ACSS.*)?$/'/" > $W/transcript.txt
echo "transcript: $W/transcript.txt"
