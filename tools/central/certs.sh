#!/usr/bin/env bash
# tools/central/certs.sh DIR
# Makes, with openssl only, the certificates of the stand-in service in DIR
# (created when missing). All keys are EC P-256, all signatures SHA-256.
#
#   ca.pem, ca.key                  a private CA, 10 years: the one clients trust
#   server.pem, server.key          signed by it for DNS:localhost and
#                                   IP:127.0.0.1, 2 years, serverAuth
#   wrong-host.pem, wrong-host.key  signed by the same CA for DNS:other.example
#                                   only: must fail the host name check
#   untrusted.pem, untrusted.key    self-signed for localhost/127.0.0.1: a CA
#                                   nobody trusts, must fail the chain check
#
# A complete set is kept when ca.pem and every certificate are still valid
# for more than 30 days and each signed one verifies against ca.pem (so a
# trusted ca.pem copied elsewhere keeps working); otherwise the whole set is
# made anew. --force makes it anew in any case. A new set is made in a
# temporary folder inside DIR and moved in only when all of it was made, so a
# failed run leaves the old set. Keys are readable by their owner only.
# Prints the folder.
set -euo pipefail

force=0
if [[ ${1:-} == --force ]]; then
  force=1
  shift
fi
if (($# != 1)); then
  echo "usage: $0 [--force] DIR" >&2
  exit 2
fi
dir=$1
command -v openssl >/dev/null || {
  echo "certs: openssl is not installed" >&2
  exit 1
}

mkdir -p "$dir"
dir=$(cd "$dir" && pwd -P)
names=(ca server wrong-host untrusted)
month=$((30 * 24 * 3600))

still_good() {
  local n
  for n in "${names[@]}"; do
    [[ -s $dir/$n.pem && -s $dir/$n.key ]] || return 1
    openssl x509 -in "$dir/$n.pem" -noout -checkend "$month" >/dev/null 2>&1 || return 1
  done
  for n in server wrong-host; do
    openssl verify -CAfile "$dir/ca.pem" "$dir/$n.pem" >/dev/null 2>&1 || return 1
  done
}

if ((force == 0)) && still_good; then
  echo "$dir"
  exit 0
fi

umask 077
work=$(mktemp -d "$dir/.certs.XXXXXX")
trap 'rm -rf "$work"' EXIT

# One configuration for every step, so the system's openssl.cnf adds nothing.
cat >"$work/openssl.cnf" <<'EOF'
[req]
distinguished_name = dn
prompt = no
[dn]
[ca]
basicConstraints = critical, CA:TRUE
keyUsage = critical, keyCertSign, cRLSign
subjectKeyIdentifier = hash
[server]
basicConstraints = critical, CA:FALSE
keyUsage = critical, digitalSignature
extendedKeyUsage = serverAuth
subjectKeyIdentifier = hash
authorityKeyIdentifier = keyid
subjectAltName = DNS:localhost, IP:127.0.0.1
[wrong_host]
basicConstraints = critical, CA:FALSE
keyUsage = critical, digitalSignature
extendedKeyUsage = serverAuth
subjectKeyIdentifier = hash
authorityKeyIdentifier = keyid
subjectAltName = DNS:other.example
[untrusted]
basicConstraints = critical, CA:FALSE
keyUsage = critical, digitalSignature
extendedKeyUsage = serverAuth
subjectKeyIdentifier = hash
subjectAltName = DNS:localhost, IP:127.0.0.1
EOF
export OPENSSL_CONF=$work/openssl.cnf

key() { openssl genpkey -algorithm EC -pkeyopt ec_paramgen_curve:P-256 -out "$work/$1.key" 2>/dev/null; }
serial() { echo "0x$(openssl rand -hex 15)"; }

# A certificate signed by the CA: NAME SUBJECT DAYS SECTION
signed() {
  key "$1"
  openssl req -new -key "$work/$1.key" -subj "$2" -out "$work/$1.csr"
  openssl x509 -req -in "$work/$1.csr" -CA "$work/ca.pem" -CAkey "$work/ca.key" \
    -set_serial "$(serial)" -days "$3" -sha256 \
    -extfile "$work/openssl.cnf" -extensions "$4" -out "$work/$1.pem" 2>/dev/null
}

# A self-signed certificate: NAME SUBJECT DAYS SECTION
self_signed() {
  key "$1"
  openssl req -new -x509 -key "$work/$1.key" -subj "$2" -days "$3" -sha256 \
    -set_serial "$(serial)" -extensions "$4" -out "$work/$1.pem"
}

self_signed ca "/O=Trelix test/CN=Trelix test CA" 3650 ca
signed server "/O=Trelix test/CN=localhost" 730 server
signed wrong-host "/O=Trelix test/CN=other.example" 730 wrong_host
self_signed untrusted "/O=Trelix untrusted/CN=localhost" 730 untrusted

openssl verify -CAfile "$work/ca.pem" "$work/server.pem" >/dev/null
chmod 644 "$work"/*.pem
for n in "${names[@]}"; do
  mv -f "$work/$n.key" "$dir/$n.key"
  mv -f "$work/$n.pem" "$dir/$n.pem"
done
echo "$dir"
