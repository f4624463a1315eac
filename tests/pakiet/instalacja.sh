#!/usr/bin/env bash
# instalacja.sh PACKAGE.deb ZALOGUJ.so
# A real installation of the package on this machine, for a throw-away one
# (CI's container): as root, only when neither the package, nor the group
# trelix, nor /var/lib/trelix, nor /etc/xdg/Velgora exist. Installs it,
# works as two users of the group trelix one after the other (the shared
# database, settings and lock folder), installs it again over itself,
# removes and purges it, and checks that the workshop's data stay. Removes
# what it made (users, group, data folder) at the end.
set -euo pipefail
deb=$1
zaloguj=$2
if ((EUID != 0)); then
  echo "instalacja.sh: needs root" >&2
  exit 1
fi
if dpkg-query -W trelix >/dev/null 2>&1 || getent group trelix >/dev/null ||
  [[ -e /var/lib/trelix || -e /etc/xdg/Velgora ]]; then
  echo "instalacja.sh: this machine has a Trelix installation; not touched" >&2
  exit 1
fi

tmp=$(mktemp -d /tmp/trelix-instalacja.XXXXXX)
chmod 755 "$tmp"
uzytkownicy=(trelixtest1 trelixtest2)
# shellcheck disable=SC2317 # called by the trap
sprzatnij() {
  dpkg --purge trelix >/dev/null 2>&1 || true
  for u in "${uzytkownicy[@]}"; do userdel "$u" >/dev/null 2>&1 || true; done
  groupdel trelix >/dev/null 2>&1 || true
  rm -rf /var/lib/trelix "$tmp"
}
trap sprzatnij EXIT
bledy=0
blad() {
  echo "BŁĄD (instalacja): $*" >&2
  bledy=$((bledy + 1))
}

dpkg -i "$deb" >"$tmp/dpkg1" 2>&1 || { cat "$tmp/dpkg1" >&2; exit 1; }
getent group trelix >/dev/null || blad "no group trelix"
[[ $(stat -c '%A %U %G' /var/lib/trelix) == 'drwxrwsr-x root trelix' ]] || blad "/var/lib/trelix: $(stat -c '%A %U %G' /var/lib/trelix)"
[[ $(stat -c '%A %U %G' /var/lib/trelix/lock) == 'drwxrws--- root trelix' ]] || blad "lock folder: $(stat -c '%A %U %G' /var/lib/trelix/lock)"
[[ $(stat -c '%A %U %G' /var/lib/trelix/trelix.fdb) == '-rw-rw---- root trelix' ]] || blad "database: $(stat -c '%A %U %G' /var/lib/trelix/trelix.fdb)"
cmp -s /var/lib/trelix/trelix.fdb /usr/share/trelix/trelix.fdb || blad "the database is not the delivered one"
printf '[General]\nPath=/usr/lib/trelix/\nDataPath=/var/lib/trelix/trelix.fdb\n' | cmp -s - /etc/xdg/Velgora/Trelix.conf ||
  blad "Trelix.conf: $(cat /etc/xdg/Velgora/Trelix.conf)"
# No central service here: its port refuses at once.
printf '[opcje]\nUrlVel=127.0.0.1:1\n' >/var/lib/trelix/Trelix.ini

# Two users of the group, one after the other, through /usr/bin/trelix (its
# lock folder, its umask); the preloaded module must be readable by them.
cp "$zaloguj" "$tmp/zaloguj.so"
chmod 644 "$tmp/zaloguj.so"
for u in "${uzytkownicy[@]}"; do
  useradd --no-create-home --groups trelix "$u"
  mkdir -m 700 "$tmp/run-$u"
  chown "$u" "$tmp/run-$u"
  rc=0
  (cd / && runuser -u "$u" -- env -i PATH=/usr/bin:/bin QT_QPA_PLATFORM=offscreen \
    XDG_RUNTIME_DIR="$tmp/run-$u" TEMP="$tmp/run-$u" TRELIX_ZALOGUJ=ADMIN:admin \
    LD_PRELOAD="$tmp/zaloguj.so" timeout -s KILL 120 /usr/bin/trelix) >"$tmp/out-$u" 2>"$tmp/err-$u" || rc=$?
  [[ $rc == 0 && $(cat "$tmp/out-$u") == zalogowano ]] ||
    blad "$u: exit status $rc, output: $(cat "$tmp/out-$u"); errors: $(cat "$tmp/err-$u")"
done
# What they wrote in the shared folder stays the group's.
if find /var/lib/trelix -not -group trelix | grep . >&2; then blad "files outside the group trelix"; fi
if find /var/lib/trelix -type f -not -perm -g+rw | grep . >&2; then blad "files the group may not write"; fi

# Again over itself: the database and the settings as they were.
echo '; edited by the workshop' >>/etc/xdg/Velgora/Trelix.conf
sha1sum /var/lib/trelix/trelix.fdb /etc/xdg/Velgora/Trelix.conf >"$tmp/sumy"
dpkg -i "$deb" >"$tmp/dpkg2" 2>&1 || { cat "$tmp/dpkg2" >&2; blad "second dpkg -i"; }
sha1sum -c --quiet "$tmp/sumy" >&2 || blad "installing over itself changed the data or the settings"
[[ $(stat -c '%A %G' /var/lib/trelix/trelix.fdb) == '-rw-rw---- trelix' ]] || blad "database after reinstall"

# Removal keeps the data and the settings; purge the data only, and says so.
dpkg -r trelix >"$tmp/dpkg3" 2>&1 || { cat "$tmp/dpkg3" >&2; blad "dpkg -r"; }
[[ ! -e /usr/bin/trelix && ! -e /usr/lib/trelix ]] || blad "program files left after dpkg -r"
sha1sum -c --quiet "$tmp/sumy" >&2 || blad "dpkg -r changed the data or the settings"
dpkg --purge trelix >"$tmp/dpkg4" 2>&1 || { cat "$tmp/dpkg4" >&2; blad "dpkg --purge"; }
[[ ! -e /etc/xdg/Velgora/Trelix.conf ]] || blad "Trelix.conf left after purge"
if ! sha1sum -c --quiet --ignore-missing "$tmp/sumy" >&2 || [[ ! -f /var/lib/trelix/trelix.fdb ]]; then
  blad "purge touched the database"
fi
grep -q '/var/lib/trelix' "$tmp/dpkg4" || blad "purge did not say what it leaves: $(cat "$tmp/dpkg4")"

exit $((bledy > 0))
