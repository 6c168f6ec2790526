#!/usr/bin/env bash
# run-demo.sh BUILD DEMO RUN [CLIENT-ARGUMENT...]
#
# Starts the loopback shard with the demo script (its login file in the demo
# installation pointed at it), then the client from BUILD with the demo's
# settings store and the arguments given after RUN, working in RUN. The
# shard serves every login of the client's run and is stopped when the
# client ends. The shard's stand-in
# translation engine and its stand-in game-master chat and mail server listen
# beside it; the demo's configuration file names their ports.
# The shard's notes go to RUN/shard.log.
set -u
build=$1 demo=$2 run=$3
shift 3
log="$run/shard.log"
: > "$log"
"$build/shard" --script demo --port 0 --login-cfg "$demo/login.cfg" --translation-cfg "$demo/ko.cfg" \
  --messenger-cfg "$demo/ko.cfg" 2>"$log" &
shard=$!
trap 'kill -TERM $shard 2>/dev/null; wait $shard 2>/dev/null' EXIT INT TERM
# The login file is written before the shard says where it listens.
for _ in $(seq 100); do
  grep -q "login port" "$log" && break
  kill -0 $shard 2>/dev/null || { cat "$log" >&2; exit 1; }
  sleep 0.05
done
head -1 "$log"
(cd "$run" && KO_REGISTRY_FILE="$demo/registry" KO_LOG_DIR="$run" "$build/ko" "$@")
status=$?
echo "client ended ($status); shard notes in $log"
exit $status
