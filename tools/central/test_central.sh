#!/usr/bin/env bash
# tools/central/test_central.sh TRELIX_CENTRAL CERTS_SH
# Checks the stand-in service end to end with curl over HTTPS: certificates,
# port file, the operations' answers, the scenario file, the request log,
# the updater download, stopping and the ini writer. Run by ctest (label
# unit); needs curl and openssl.
set -euo pipefail

if (($# != 2)); then
  echo "usage: $0 TRELIX_CENTRAL CERTS_SH" >&2
  exit 2
fi
central=$1
certs_sh=$2
for tool in curl openssl; do
  command -v "$tool" >/dev/null || {
    echo "test_central: $tool is not installed (scripts/setup.sh installs it)" >&2
    exit 1
  }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/trelix-central-test.XXXXXX")
pids=()
# shellcheck disable=SC2317 # called by the trap
cleanup() {
  local p
  for p in "${pids[@]}"; do
    kill "$p" 2>/dev/null || true
  done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

failed=0
ok() { echo "ok   - $1"; }
fail() {
  echo "FAIL - $1" >&2
  failed=1
}
# expect NAME EXPECTED ACTUAL
expect() {
  if [[ $3 == "$2" ]]; then ok "$1"; else fail "$1: expected [$2], got [$3]"; fi
}
# expect_in_log NAME FIXED-TEXT: the last log line holds the text
expect_in_log() {
  if tail -n 1 "$log" | grep -qF -- "$2"; then ok "$1"; else fail "$1: last log line lacks [$2]: $(tail -n 1 "$log")"; fi
}

certs=$work/certs
bash "$certs_sh" "$certs" >/dev/null
ca=$certs/ca.pem

# start NAME CERT-NAME [more options]: starts a server, sets $pid and $port
start() {
  local name=$1 cert=$2
  shift 2
  rm -f "$work/$name.port"
  "$central" --port 0 --port-file "$work/$name.port" --cert "$certs/$cert.pem" \
    --key "$certs/$cert.key" --log "$work/$name.log" "$@" 2>"$work/$name.err" &
  pid=$!
  pids+=("$pid")
  local i
  for ((i = 0; i < 100; i++)); do
    [[ -s $work/$name.port ]] && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.05
  done
  if [[ ! -s $work/$name.port ]]; then
    echo "test_central: $name did not start: $(cat "$work/$name.err")" >&2
    exit 1
  fi
  port=$(<"$work/$name.port")
}

curl_base=(curl -sS --cacert "$ca" --globoff --path-as-is --max-time 10)
# post BODY: prints "ANSWER [STATUS]"
post() {
  "${curl_base[@]}" -H 'Content-Type: text/html,application/json' -H 'Accept: text/html, */*' \
    -H 'Accept-Encoding: UTF-8' -A 'Trel-E' --data-binary "$1" -w ' [%{http_code}]' \
    "https://localhost:$port/getdata" 2>/dev/null || true
}
# get TARGET: prints "ANSWER [STATUS]"
get() {
  "${curl_base[@]}" -A 'Trel-E' -w ' [%{http_code}]' "https://localhost:$port$1" 2>/dev/null || true
}
# The cancellation request as the program builds it: declaration, version,
# then the caller's elements, each byte escaped as the program does.
decl='<?xml%20version="1.0"%20encoding="windows-1250"?><export><wersja>2402</wersja>'
anuluj() { get "/trelix.php?srcx=$decl<oper>anuluj</oper><dim><KODZ>$1</KODZ><NRPOJ>$2</NRPOJ><WROKU>$3</WROKU></dim></export>"; }
dim() { post "{\"oper\":\"dim\",\"kodz\":\"$1\",\"nrpoj\":\"$2\",\"wroku\":\"$3\"}"; }

echo "# certificates"
start tls server
main_port=$port
expect "certs.sh makes eight files" 8 "$(find "$certs" -maxdepth 1 \( -name '*.pem' -o -name '*.key' \) | wc -l)"
expect "keys readable by the owner only" "600 600 600 600" \
  "$(stat -c %a "$certs/ca.key" "$certs/server.key" "$certs/wrong-host.key" "$certs/untrusted.key" | xargs)"
for host in localhost 127.0.0.1; do
  expect "server certificate trusted for $host" "0 [200]" \
    "$("${curl_base[@]}" --data-binary '{"oper":"werd"}' -w ' [%{http_code}]' "https://$host:$port/getdata" 2>/dev/null || true)"
done
before=$(stat -c %Y "$certs/ca.pem")
sleep 1
bash "$certs_sh" "$certs" >/dev/null
expect "a valid set is kept" "$before" "$(stat -c %Y "$certs/ca.pem")"
for cert in wrong-host untrusted; do
  start "tls-$cert" "$cert"
  rc=0
  curl -sS --cacert "$ca" --max-time 10 -o /dev/null "https://localhost:$port/getdata" \
    --data-binary '{"oper":"werd"}' 2>/dev/null || rc=$?
  expect "$cert certificate refused by a client trusting ca.pem (curl 60)" 60 "$rc"
  expect "$cert: the refused handshake reaches no handler" 0 "$(wc -l <"$work/tls-$cert.log")"
done

echo "# port file and start-up line"
port=$main_port
expect "port file holds the number and a line feed" "$port:$((${#port} + 1))" \
  "$(<"$work/tls.port"):$(stat -c %s "$work/tls.port")"
expect "start-up line" "trelix-central: listening on https://127.0.0.1:$port" "$(head -n 1 "$work/tls.err")"

echo "# registration, duplicates and cancellation"
updater=$work/updattx.exe
head -c 3001 /dev/urandom >"$updater"
scenario=$work/scenario.json
start main server --scenario "$scenario" --updater "$updater"
main_pid=$pid
log=$work/main.log
expect "first sending registers" "1 [200]" "$(dim A 0001 26)"
expect "same number again is a duplicate" "-5 [200]" "$(dim A 0001 26)"
expect "another number of the same workshop" "1 [200]" "$(dim A 0002 26)"
expect "same number, other year" "1 [200]" "$(dim A 0001 25)"
expect "empty number is refused" "-100Brak numeru dokumentacji [200]" "$(dim A '' 26)"
expect "default cancellation answer" "1 [200]" "$(anuluj A 0001 26)"
expect "cancellation 1 keeps the registration" "-5 [200]" "$(dim A 0001 26)"
echo '{"anuluj":{"answer":"0"}}' >"$scenario"
expect "cancellation answered 0" "0 [200]" "$(anuluj A 0001 26)"
expect "after 0 the number may be sent again" "1 [200]" "$(dim A 0001 26)"
expect "... and only that number" "-5 [200]" "$(dim A 0002 26)"
# A record's memo travels with raw line breaks and backslashes inside the
# JSON text; it must still register.
expect "raw control characters and backslashes in values" "1 [200]" \
  "$(post $'{"oper":"dim","kodz":"A","nrpoj":"0003","wroku":"26","uwagi":"linia 1\r\nlinia 2\tC:\\x \\"cal\\""}')"

echo "# srcx decoding"
# The code Zą=1 registered through JSON is cancelled through XML, where it
# travels as Z%B9=1: only a byte-wise, windows-1250 reading of everything
# after srcx= finds the same number.
rm -f "$scenario"
expect "register Zą=1" "1 [200]" "$(dim 'Zą=1' 0001 26)"
echo '{"anuluj":{"answer":"0"}}' >"$scenario"
# raw as curl sends it | as Qt sends it (<, >, " escaped, ? left as it is)
for style in raw qt; do
  target="/trelix.php?srcx=$decl<oper>anuluj</oper><dim><KODZ>Z%B9=1</KODZ><NRPOJ>0001</NRPOJ><WROKU>26</WROKU></dim></export>"
  if [[ $style == qt ]]; then
    target=$(printf '%s' "$target" | sed -e 's/</%3C/g' -e 's/>/%3E/g' -e 's/"/%22/g')
  fi
  expect "$style: cancellation of Zą=1 answered" "0 [200]" "$(get "$target")"
  expect_in_log "$style: decoded document in the log" '"xml":"<?xml version=\"1.0\" encoding=\"windows-1250\"?><export><wersja>2402</wersja><oper>anuluj</oper><dim><KODZ>Zą=1</KODZ>'
  expect_in_log "$style: raw target in the log" "\"target\":\"$(printf '%s' "$target" | sed 's/"/\\"/g')\""
  expect "$style: Zą=1 unregistered" "1 [200]" "$(dim 'Zą=1' 0001 26)"
done
rm -f "$scenario"
expect "%2B is a plus, + stays a plus, a stray % stays" "-100Nieznana operacja [200]" \
  "$(get "/trelix.php?srcx=$decl<oper>x%2By+z%zz%4</oper></export>")"
expect_in_log "... decoded byte-wise" '<oper>x+y+z%zz%4</oper>'

echo "# default answers"
while IFS='|' read -r name body expected; do
  expect "$name" "$expected" "$(post "$body")"
done <<'EOF'
werp: version and the updater's size in ten digits|{"oper":"werp","idp":"3"}|24020000003001 [200]
werd|{"oper":"werd","idp":"3"}|0 [200]
info: no news|{"oper":"info","kodz":"DEMO-001"}| [200]
infowsw|{"oper":"infowsw","cid":"7"}| [200]
unknown operation|{"oper":"xyz"}|-100Nieznana operacja [200]
not JSON|oper=dim|-100Błędne zapytanie [400]
JSON array|["oper","dim"]|-100Błędne zapytanie [400]
nested object|{"oper":"dim","x":{"a":"b"}}|-100Błędne zapytanie [400]
text after the object|{"oper":"werd"}x|-100Błędne zapytanie [400]
no oper|{"kodz":"A"}|-100Błędne zapytanie [400]
EOF
while IFS='|' read -r name target expected; do
  expect "$name" "$expected" "$(get "$target")"
done <<EOF
dictionary table: empty script|/trelix.php?srcx=$decl<oper>ad_MARKA</oper></export>| [200]
unknown XML operation|/trelix.php?srcx=$decl<oper>zrob</oper></export>|-100Nieznana operacja [200]
malformed XML|/trelix.php?srcx=$decl<oper>anuluj</oper><dim></export>|-100Błędne zapytanie [400]
other root element|/trelix.php?srcx=<import><oper>anuluj</oper></import>|-100Błędne zapytanie [400]
no srcx|/trelix.php?x=1|-100Błędne zapytanie [400]
unknown address|/index.php| [404]
EOF

echo "# scenario"
cat >"$scenario" <<'EOF'
{"werd": {"answers": ["2405", "2406"], "status": 503},
 "ad": {"answer": "DELETE FROM TX_X^"}, "ad_TX_ECU": {"answer": "DELETE FROM TX_ECU^"}}
EOF
expect "answers in turn with the status" "2405 [503]" "$(post '{"oper":"werd"}')"
expect "second answer" "2406 [503]" "$(post '{"oper":"werd"}')"
expect "the last answer repeats" "2406 [503]" "$(post '{"oper":"werd"}')"
expect "ad covers every table" "DELETE FROM TX_X^ [200]" "$(get "/trelix.php?srcx=$decl<oper>ad_MARKA</oper></export>")"
expect "a table's own entry comes first" "DELETE FROM TX_ECU^ [200]" "$(get "/trelix.php?srcx=$decl<oper>ad_TX_ECU</oper></export>")"
echo '{"werd": {"answers": ["7", "8"]}, "dim": {"answer": "0"}}' >"$scenario"
expect "re-read: a changed file starts its answers anew" "7 [200]" "$(post '{"oper":"werd"}')"
expect "a fixed dim answer registers nothing" "0 [200]" "$(dim B 0001 26)"
rm -f "$scenario"
expect "without the file the defaults are back" "0 [200]" "$(post '{"oper":"werd"}')"
expect "... and B 0001 26 was never registered" "1 [200]" "$(dim B 0001 26)"
while IFS='|' read -r name content; do
  printf '%s' "$content" >"$scenario"
  expect "invalid scenario: $name" "-100Błędny scenariusz [500]" "$(post '{"oper":"werd"}')"
done <<'EOF'
not JSON|{"werd":
not an object|["werd"]
unknown field|{"info": {"delay": 5}}
status out of range|{"info": {"status": 42}}
answers not texts|{"info": {"answers": [1]}}
answer and answers|{"info": {"answer": "1", "answers": ["2"]}}
EOF
expect_in_log "the log says what is wrong" '"error":"scenario'

echo '{"werd": {"answer": "12345", "drop": true}, "info": {"drop": true}}' >"$scenario"
# operation | what arrives before the drop (half; an empty answer still
# promises one byte)
while IFS='|' read -r op half; do
  rc=0
  body=$("${curl_base[@]}" --data-binary "{\"oper\":\"$op\"}" "https://localhost:$port/getdata" 2>/dev/null) || rc=$?
  expect "drop ($op): the client sees a broken answer (curl 18)" 18 "$rc"
  expect "drop ($op): what arrived" "$half" "$body"
done <<'EOF'
werd|12
info|
EOF
echo '{"werd": {"delayMs": 700, "answer": "5"}}' >"$scenario"
t0=$(date +%s%N)
got=$(post '{"oper":"werd"}')
ms=$((($(date +%s%N) - t0) / 1000000))
expect "delayed answer arrives" "5 [200]" "$got"
if ((ms >= 700)); then ok "delay of 700 ms kept ($ms ms)"; else fail "delay of 700 ms not kept ($ms ms)"; fi
lines=$(wc -l <"$log")
rc=0
curl -sS --cacert "$ca" --max-time 0.3 --data-binary '{"oper":"werd","idp":"3"}' \
  "https://localhost:$port/getdata" >/dev/null 2>&1 || rc=$?
expect "a client giving up first times out (curl 28)" 28 "$rc"
expect "... and its request is in the log already" "$((lines + 1))" "$(wc -l <"$log")"
rm -f "$scenario"

echo "# updater"
"${curl_base[@]}" -o "$work/got.exe" "https://localhost:$port/updattx.exe"
if cmp -s "$updater" "$work/got.exe"; then ok "updater served byte for byte"; else fail "updater differs"; fi
expect_in_log "updater logged by size" '"answerBytes":3001'
echo '{"updattx": {"drop": true}}' >"$scenario"
rc=0
"${curl_base[@]}" -o "$work/half.exe" "https://localhost:$port/updattx.exe" 2>/dev/null || rc=$?
expect "dropped download fails (curl 18)" 18 "$rc"
expect "... after half of the file" 1500 "$(stat -c %s "$work/half.exe")"
rm -f "$scenario"
port=$main_port
expect "no --updater: 404" " [404]" "$(get /updattx.exe)"

echo "# log"
log=$work/main.log
port=$(<"$work/main.port")
requests=$(grep -c . "$log")
expect "a request the HTTP layer refuses (unknown method)" "-100Błędne zapytanie [400]" \
  "$("${curl_base[@]}" -X FOO -w ' [%{http_code}]' "https://localhost:$port/getdata" 2>/dev/null || true)"
expect_in_log "... is logged with its method and target" '"method":"FOO"'
expect_in_log "... as refused" '"error":"request refused by the HTTP layer"'
get /updattx.exe >/dev/null
post '{"oper":"werd"}' >/dev/null
expect "one line per request" "$((requests + 3))" "$(grep -c . "$log")"
for field in '"method":"POST"' '"target":"/getdata"' '"body":"{\"oper\":\"werd\"}"' '"oper":"werd"' \
  '"status":200' '"answer":"0"' '"Content-Type":"text/html,application/json"' \
  '"Accept":"text/html, */*"' '"Accept-Encoding":"UTF-8"' '"User-Agent":"Trel-E"'; do
  expect_in_log "log line has $field" "$field"
done
if grep -q 'REMOTE_ADDR' "$log"; then fail "the library's own address headers are in the log"; else ok "only the client's headers"; fi
bad=$(grep -cvE '^\{.*\}$' "$log" || true)
expect "every log line is one JSON object" 0 "$bad"

echo "# stopping"
echo '{"werd": {"delayMs": 30000}}' >"$scenario"
post '{"oper":"werd"}' >/dev/null &
waiter=$!
sleep 0.3
t0=$(date +%s%N)
kill -TERM "$main_pid"
rc=0
wait "$main_pid" || rc=$?
ms=$((($(date +%s%N) - t0) / 1000000))
expect "SIGTERM with a delayed answer pending: exit status" 0 "$rc"
if ((ms < 3000)); then ok "SIGTERM: ended in $ms ms"; else fail "SIGTERM: took $ms ms"; fi
wait "$waiter" || true
if [[ -e $work/main.port ]]; then fail "port file left behind"; else ok "port file removed at exit"; fi
start int server
rc=0
kill -INT "$pid"
wait "$pid" || rc=$?
expect "SIGINT: exit status" 0 "$rc"

echo "# ini file"
ini=$work/ProgramData/Trelix/Trelix.ini
mkdir -p "$(dirname "$ini")"
printf '[fg]\nfSzer=1076\n\n[opcje]\nInna=5\nUrlVel=stary.example\n' >"$ini"
"$central" --write-ini "$ini" --url localhost:4443 --ca "$certs/../certs/ca.pem"
expect "UrlVel written" "UrlVel=localhost:4443" "$(grep '^UrlVel=' "$ini")"
expect "CaFile written as an absolute path" "CaFile=$certs/ca.pem" "$(grep '^CaFile=' "$ini")"
expect "other keys kept" "fSzer=1076 Inna=5" "$(grep -E '^(fSzer|Inna)=' "$ini" | xargs)"
fresh=$work/new/folder/Trelix.ini
"$central" --write-ini "$fresh" --url 127.0.0.1:1
expect "missing file and folder created" "UrlVel=127.0.0.1:1" "$(grep '^UrlVel=' "$fresh")"

echo "# command line"
rc=0
"$central" --port 0 --cert "$certs/server.pem" --key "$certs/ca.key" --log "$work/x.log" 2>/dev/null || rc=$?
expect "a key that does not match the certificate: exit 1" 1 "$rc"
rc=0
"$central" --port 0 --cert "$certs/server.pem" --key "$certs/server.key" 2>/dev/null || rc=$?
expect "no --log: exit 2" 2 "$rc"

if ((failed)); then
  echo "test_central: FAILED" >&2
  exit 1
fi
echo "test_central: all passed"
