#!/usr/bin/env bash
# Run by hand: where a small database GET spends its instructions. Starts citybus-cloud under
# callgrind with instrumentation off, signs up one player, stores a profile, then collects over
# COUNT keep-alive GETs of one leaf with the player's ID token (under the default rules) and
# prints the inclusive cost per request of the functions that matter. Instruction counts do not
# depend on the machine's load, so two builds compare in any weather.
#
# With METHOD=PATCH it does the same for a two-field merge into the player's node, each one
# acknowledged after its flush (the time waiting for the disk costs no instructions).
#
#   bench/profile_get.sh [citybus-cloud binary]     # default build/main/apps/citybus-cloud; COUNT=2000 METHOD=GET
set -euo pipefail

cloud_bin=${1:-build/main/apps/citybus-cloud}
[ -x "$cloud_bin" ] || { echo "no $cloud_bin: build first" >&2; exit 1; }
for tool in valgrind callgrind_control callgrind_annotate python3; do
  command -v "$tool" >/dev/null || { echo "needs $tool" >&2; exit 1; }
done
count=${COUNT:-2000}
method=${METHOD:-GET}
case $method in GET|PATCH) ;; *) echo "METHOD is GET or PATCH" >&2; exit 1 ;; esac
work=$(mktemp -d)
pid=
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

key=$(python3 -c 'import secrets; print(secrets.token_hex(8))')
admin=$(python3 -c 'import secrets; print(secrets.token_hex(24))')
CITYBUS_API_KEY=$key CITYBUS_ADMIN_CREDENTIAL=$admin valgrind --tool=callgrind --instr-atstart=no \
  --callgrind-out-file="$work/callgrind.out" "$cloud_bin" --data-dir "$work/data" --port 0 --threads 1 \
  >"$work/cloud.log" 2>&1 &
pid=$!
for _ in $(seq 1 600); do [ -s "$work/data/port" ] && break; sleep 0.1; done
port=$(cat "$work/data/port")

python3 - "$port" "$key" "$count" "$pid" "$method" <<'EOF'
import http.client, json, subprocess, sys
port, key, count, pid, method = int(sys.argv[1]), sys.argv[2], int(sys.argv[3]), sys.argv[4], sys.argv[5]
c = http.client.HTTPConnection("127.0.0.1", port, timeout=120)
def call(method, path, body=None):
    c.request(method, path, body, {"Content-Type": "application/json"})
    r = c.getresponse()
    data = r.read()
    if r.status != 200: raise SystemExit("%s %s: %d %s" % (method, path, r.status, data[:200]))
    return data
up = json.loads(call("POST", "/v1/accounts:signUp?key=" + key,
                     json.dumps({"email": "profile@example.com", "password": "profile-pass", "returnSecureToken": True})))
uid, token = up["localId"], up["idToken"]
call("PUT", "/users/%s.json?auth=%s" % (uid, token),
     json.dumps({"coins": 100.5, "statistics": {"trips": 7, "totalRun": 12.25}, "info": {"Username": "p"}}))
if method == "GET":
    path = "/users/%s/coins.json?auth=%s" % (uid, token)
    body = lambda n: None
else:
    path = "/users/%s.json?auth=%s" % (uid, token)
    body = lambda n: json.dumps({"coins": n, "statistics/trips": n})
for n in range(50): call(method, path, body(n))  # warm: the token is checked and remembered
subprocess.run(["callgrind_control", "-i", "on", pid], check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
for n in range(count): call(method, path, body(n))
subprocess.run(["callgrind_control", "-i", "off", pid], check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
EOF

kill -TERM "$pid"; wait "$pid" || true; pid=
out="$work/callgrind.out"
[ -z "${KEEP:-}" ] || cp "$out" "$KEEP"
total=$(callgrind_annotate "$out" 2>/dev/null | awk '/PROGRAM TOTALS/ {gsub(",", "", $1); print $1}')
echo "instructions per $method: $(( total / count ))"
callgrind_annotate --inclusive=yes "$out" 2>/dev/null | grep -E '^ *[0-9,]+ ' | head -60 |
  awk -v n="$count" '{c=$1; gsub(",", "", c); $1=""; printf "%9d%s\n", c / n, substr($0, 1, 160)}'
