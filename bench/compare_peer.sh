#!/usr/bin/env bash
# Run by hand, never by CI: the same database loads (GET only, and 80 % GET / 20 % PATCH, each
# request on one player's own subtree) from wrk against citybus-cloud (player ID tokens under the
# default rules, and the admin credential) and against a JavaScript realtime-database REST server
# from npm (memory only, no rules), side by side in one run on this machine, each row with its
# ratio to the peer. Then the mix on a citybus-cloud started with --threads 64 beside the default,
# and PATCH alone from one client beside the disk's flush latency, measured in the same run by a
# small loop rewriting a block in the data folder and syncing it.
#
#   bench/compare_peer.sh [build-dir]        # default build/main; CLIENTS="1 16 64 256" SECONDS_EACH=10
#
# The peer is installed with npm into a temporary folder that is removed afterwards. With taskset
# available, the servers share the first half of the cores and wrk gets the rest.
set -euo pipefail

build=${1:-build/main}
cloud_bin="$build/apps/citybus-cloud"
[ -x "$cloud_bin" ] || { echo "no $cloud_bin: build first" >&2; exit 1; }
for tool in wrk node npm curl python3; do
  command -v "$tool" >/dev/null || { echo "needs $tool" >&2; exit 1; }
done
clients=${CLIENTS:-"1 16 64 256"}
seconds=${SECONDS_EACH:-10}
players=256

work=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

cores=$(nproc)
half=$(( cores / 2 > 0 ? cores / 2 : 1 ))
server_cpus="0-$(( half - 1 ))"
load_cpus="$half-$(( cores - 1 ))"
pin_server=(); pin_load=()
if command -v taskset >/dev/null && [ "$cores" -ge 2 ]; then
  pin_server=(taskset -c "$server_cpus"); pin_load=(taskset -c "$load_cpus")
fi
threads=$(( cores - half )); [ "$threads" -ge 1 ] || threads=1

free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }
wait_port() {
  for _ in $(seq 1 200); do
    curl -s -o /dev/null "http://127.0.0.1:$1/" && return 0
    sleep 0.05
  done
  echo "nothing answers on port $1" >&2; exit 1
}

echo "installing the peer into $work/peer ..." >&2
mkdir -p "$work/peer"
( cd "$work/peer" && npm install --silent --no-audit --no-fund firebase-server@1.1.0 firebase@7 >/dev/null 2>&1 )
peer_port=$(free_port)
"${pin_server[@]}" node "$work/peer/node_modules/.bin/firebase-server" -p "$peer_port" -e >"$work/peer.log" 2>&1 &
pids+=($!)

admin=$(python3 -c 'import secrets; print(secrets.token_hex(24))')
key=$(python3 -c 'import secrets; print(secrets.token_hex(8))')
mkdir -m 700 "$work/cloud"
CITYBUS_API_KEY=$key CITYBUS_ADMIN_CREDENTIAL=$admin "${pin_server[@]}" "$cloud_bin" --data-dir "$work/cloud/data" --port 0 \
  >"$work/cloud.log" 2>&1 &
cloud_pid=$!
pids+=($cloud_pid)
for _ in $(seq 1 200); do [ -s "$work/cloud/data/port" ] && break; sleep 0.05; done
cloud_port=$(cat "$work/cloud/data/port")
wait_port "$cloud_port"
wait_port "$peer_port"

echo "signing up $players players ..." >&2
python3 - "$cloud_port" "$peer_port" "$key" "$players" "$work/players" <<'EOF'
import http.client, json, sys, concurrent.futures
cloud, peer, key, count, out = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3], int(sys.argv[4]), sys.argv[5]
profile = {"info": {"Username": "bench", "DisplayName": "Bench"}, "coins": 100.5, "multiplayerTicket": 3,
           "statistics": {"totalRun": 12.25, "trips": 7}}
def one(i):
    c = http.client.HTTPConnection("127.0.0.1", cloud)
    c.request("POST", "/v1/accounts:signUp?key=" + key,
              json.dumps({"email": "peer%d@example.com" % i, "password": "bench-password", "returnSecureToken": True}),
              {"Content-Type": "application/json"})
    r = json.loads(c.getresponse().read())
    uid, token = r["localId"], r["idToken"]
    c.request("PUT", "/users/%s.json?auth=%s" % (uid, token), json.dumps(profile)); c.getresponse().read()
    p = http.client.HTTPConnection("127.0.0.1", peer)
    p.request("PUT", "/users/%s.json" % uid, json.dumps(profile)); p.getresponse().read()
    return uid, token
with concurrent.futures.ThreadPoolExecutor(16) as pool:
    rows = list(pool.map(one, range(count)))
with open(out, "w") as f:
    for uid, token in rows: f.write("%s %s\n" % (uid, token))
EOF

cat >"$work/mix.lua" <<'EOF'
local players = {}
for line in io.lines(os.getenv("CB_PLAYERS")) do
  local uid, token = line:match("(%S+) (%S+)")
  players[#players + 1] = {uid = uid, token = token}
end
local mode, admin, load = os.getenv("CB_AUTH"), os.getenv("CB_ADMIN"), os.getenv("CB_LOAD")
local next_id = 0
function setup(thread) thread:set("id", next_id); next_id = next_id + 1 end
local n = 0
function request()
  n = n + 1
  local p = players[((id or 0) * 7919 + n) % #players + 1]
  local q = ""
  if mode == "player" then q = "?auth=" .. p.token elseif mode == "admin" then q = "?auth=" .. admin end
  if load == "patch" or (load == "mix" and n % 5 == 0) then
    return wrk.format("PATCH", "/users/" .. p.uid .. ".json" .. q, {["Content-Type"] = "application/json"},
                      '{"coins":' .. n .. ',"statistics/trips":' .. n .. '}')
  end
  return wrk.format("GET", "/users/" .. p.uid .. ((n % 2 == 0) and "/statistics" or "/coins") .. ".json" .. q)
end
function done(summary, latency, requests)
  io.write(string.format("RESULT %.1f %.3f %.3f %d\n", summary.requests / (summary.duration / 1e6),
                         latency:percentile(50) / 1000, latency:percentile(99) / 1000,
                         summary.errors.status + summary.errors.connect + summary.errors.read + summary.errors.write +
                         summary.errors.timeout))
end
EOF

run() {  # port auth load clients
  local c=$4 t=$threads
  [ "$t" -gt "$c" ] && t=$c
  CB_PLAYERS="$work/players" CB_AUTH=$2 CB_ADMIN=$admin CB_LOAD=$3 "${pin_load[@]}" \
    wrk -t "$t" -c "$c" -d "${seconds}s" -s "$work/mix.lua" "http://127.0.0.1:$1" 2>&1 | grep '^RESULT' | cut -d' ' -f2-
}
ratio() { python3 -c "print('%.2f' % ($1 / $2 if $2 else 0))"; }

# Restarts citybus-cloud on the same data folder and port (same accounts, same signing key).
restart_cloud() {  # extra arguments
  kill -TERM "$cloud_pid"
  wait "$cloud_pid" 2>/dev/null || true
  CITYBUS_API_KEY=$key CITYBUS_ADMIN_CREDENTIAL=$admin "${pin_server[@]}" "$cloud_bin" --data-dir "$work/cloud/data" \
    --port "$cloud_port" "$@" >>"$work/cloud.log" 2>&1 &
  cloud_pid=$!
  pids+=($cloud_pid)
  wait_port "$cloud_port"
}

table() {  # load, then the client counts
  local load=$1
  shift
  printf "%-12s | %-30s | %-38s | %-38s\n" "$load" "peer: rps p50 p99 (ms) err" "cloud admin: rps p50 p99 x-peer err" \
    "cloud player: rps p50 p99 x-peer err"
  for c in "$@"; do
    read -r prps pp50 pp99 perr < <(run "$peer_port" none "$load" "$c")
    read -r arps ap50 ap99 aerr < <(run "$cloud_port" admin "$load" "$c")
    read -r urps up50 up99 uerr < <(run "$cloud_port" player "$load" "$c")
    printf "%-12s | %9s %6s %6s %4s | %9s %6s %6s %6sx %4s | %9s %6s %6s %6sx %4s\n" "$c clients" \
      "$prps" "$pp50" "$pp99" "$perr" "$arps" "$ap50" "$ap99" "$(ratio "$arps" "$prps")" "$aerr" \
      "$urps" "$up50" "$up99" "$(ratio "$urps" "$prps")" "$uerr"
  done
  echo
}

echo "cores: $cores; servers on $server_cpus, wrk on $load_cpus; ${seconds}s a run"
echo
# shellcheck disable=SC2086
table get $clients
# shellcheck disable=SC2086
table mix $clients

# The mix on a server asked for far more threads than it has cores, beside the default.
read -r nrps _ np99 _ < <(run "$cloud_port" player mix 64)
read -r narps _ nap99 _ < <(run "$cloud_port" admin mix 64)
restart_cloud --threads 64
read -r drps _ dp99 _ < <(run "$cloud_port" player mix 64)
read -r darps _ dap99 _ < <(run "$cloud_port" admin mix 64)
restart_cloud
echo "mix, 64 clients  | default threads: player $nrps rps p99 $np99 ms, admin $narps rps p99 $nap99 ms"
echo "                 | --threads 64:    player $drps rps p99 $dp99 ms ($(ratio "$drps" "$nrps")x), admin $darps rps p99 $dap99 ms ($(ratio "$darps" "$narps")x)"

# One flush of the disk under the data folder beside PATCH alone from one client: an acknowledged
# write waits for one. The disk's flush time drifts from second to second, so the two take turns,
# five rounds of a flush probe and a short PATCH run, and the medians of the rounds are compared.
# The probe rewrites one block of a file that already has it and syncs it, the least a commit
# costs (the database's log keeps its blocks and overwrites them); a sync after an append also
# commits the file's new size to the file system's journal, which is shown beside it.
flush_probe() {
python3 - "$work/cloud/flush-probe" <<'EOF'
import os, sys, time
def probe(append):
    fd = os.open(sys.argv[1], os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o600)
    block, times = b"x" * 4096, []
    if not append:
        os.write(fd, block)
        os.fsync(fd)
    for _ in range(100):
        if append:
            os.write(fd, block)
        else:
            os.pwrite(fd, block, 0)
        start = time.perf_counter()
        os.fdatasync(fd)
        times.append((time.perf_counter() - start) * 1000)
    os.close(fd)
    times.sort()
    return times
rewrite, append = probe(False), probe(True)
print("%.3f %.3f %.3f" % (rewrite[len(rewrite) // 2], rewrite[int(len(rewrite) * 0.99)], append[len(append) // 2]))
EOF
}
rounds=()
patch_seconds=$(( seconds / 5 > 0 ? seconds / 5 : 1 ))
for _ in 1 2 3 4 5; do
  read -r f50 f99 a50 < <(flush_probe)
  read -r qrps q50 q99 _ < <(seconds=$patch_seconds run "$cloud_port" player patch 1)
  rounds+=("$f50 $f99 $q50 $q99 $qrps $a50")
done
python3 - "${rounds[@]}" <<'EOF'
import statistics, sys
rows = [list(map(float, r.split())) for r in sys.argv[1:]]
f50, f99, q50, q99, rps, a50 = (statistics.median(col) for col in zip(*rows))
each = " ".join("%.2f" % (r[2] / r[0]) for r in rows)
print("PATCH, 1 client  | disk flush p50 %.3f p99 %.3f ms (after an append %.3f); PATCH p50 %.3f p99 %.3f ms (%.2fx the flush, %.2fx"
      " the appending one), %.1f rps" % (f50, f99, a50, q50, q99, q50 / f50, q50 / a50, rps))
print("                 | medians of 5 alternating rounds; each round's PATCH/flush: %s" % each)
EOF
