#!/usr/bin/env bash
# test_pakiet.sh BUILD ZALOGUJ.so STARABAZA
# Builds the Debian package from BUILD with cpack into a temporary folder and
# checks it: the file list with modes and links, the control fields, lintian,
# the desktop entry and the AppStream file, and, unpacked with dpkg -x, that
# the installed program starts offscreen on the delivered database and on an
# older one (upgraded through the installed libTrelix01.so) and logs in.
# With TRELIX_TEST_INSTALL=1, as root, on a machine without the package (CI's
# throw-away container), it also installs it with dpkg -i, works as two
# users of the group trelix, installs it again over itself, removes and
# purges it, and checks that the workshop's data stay.
set -euo pipefail
build=$1
zaloguj=$2
starabaza=$3
src=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd -P)
wersja=$(sed -n 's/^project(Trelix VERSION \([0-9.]*\).*/\1/p' "$src/CMakeLists.txt")

tmp=$(mktemp -d "${TMPDIR:-/tmp}/trelix-pakiet.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
bledy=0
blad() {
  echo "BŁĄD: $*" >&2
  bledy=$((bledy + 1))
}

# ---------------------------------------------------------------- package
cpack --config "$build/CPackConfig.cmake" -G DEB -B "$tmp/cpack" >"$tmp/cpack.log" 2>&1 ||
  { cat "$tmp/cpack.log" >&2; exit 1; }
deb=$tmp/cpack/trelix_${wersja}_amd64.deb
[[ -f $deb ]] || { ls "$tmp/cpack" >&2; echo "no $deb" >&2; exit 1; }

# Modes, owners and links of every file; sizes and dates left out.
dpkg-deb -c "$deb" | awk '{ $3 = $4 = $5 = ""; print }' | tr -s ' ' | sort >"$tmp/pliki"
sort >"$tmp/oczekiwane" <<LISTA
drwxr-xr-x root/root ./usr/
drwxr-xr-x root/root ./usr/bin/
-rwxr-xr-x root/root ./usr/bin/trelix
-rwxr-xr-x root/root ./usr/bin/trelix-mkdb
drwxr-xr-x root/root ./usr/lib/
drwxr-xr-x root/root ./usr/lib/trelix/
lrwxrwxrwx root/root ./usr/lib/trelix/DIM.html -> ../../share/trelix/DIM.html
lrwxrwxrwx root/root ./usr/lib/trelix/KontrP.html -> ../../share/trelix/KontrP.html
-rw-r--r-- root/root ./usr/lib/trelix/libTrelix01.so
-rwxr-xr-x root/root ./usr/lib/trelix/trelix
drwxr-xr-x root/root ./usr/share/
drwxr-xr-x root/root ./usr/share/applications/
-rw-r--r-- root/root ./usr/share/applications/trelix.desktop
drwxr-xr-x root/root ./usr/share/doc/
drwxr-xr-x root/root ./usr/share/doc/trelix/
-rw-r--r-- root/root ./usr/share/doc/trelix/changelog.gz
-rw-r--r-- root/root ./usr/share/doc/trelix/copyright
-rw-r--r-- root/root ./usr/share/doc/trelix/podrecznik.html
drwxr-xr-x root/root ./usr/share/icons/
drwxr-xr-x root/root ./usr/share/icons/hicolor/
drwxr-xr-x root/root ./usr/share/icons/hicolor/scalable/
drwxr-xr-x root/root ./usr/share/icons/hicolor/scalable/apps/
-rw-r--r-- root/root ./usr/share/icons/hicolor/scalable/apps/trelix.svg
drwxr-xr-x root/root ./usr/share/man/
drwxr-xr-x root/root ./usr/share/man/man1/
-rw-r--r-- root/root ./usr/share/man/man1/trelix-mkdb.1.gz
-rw-r--r-- root/root ./usr/share/man/man1/trelix.1.gz
drwxr-xr-x root/root ./usr/share/metainfo/
-rw-r--r-- root/root ./usr/share/metainfo/pl.velgora.trelix.metainfo.xml
drwxr-xr-x root/root ./usr/share/trelix/
-rw-r--r-- root/root ./usr/share/trelix/DIM.html
-rw-r--r-- root/root ./usr/share/trelix/KontrP.html
-rw-r--r-- root/root ./usr/share/trelix/trelix.fdb
LISTA
diff -u "$tmp/oczekiwane" "$tmp/pliki" >&2 || blad "the package's file list differs (- expected, + built)"

pole() { dpkg-deb -f "$deb" "$1"; }
[[ $(pole Package) == trelix && $(pole Version) == "$wersja" && $(pole Architecture) == amd64 ]] ||
  blad "control: $(pole Package) $(pole Version) $(pole Architecture)"
# The names in Depends, one a line, without versions.
zalezy=$(pole Depends | tr ',' '\n' | sed 's/^ *//; s/ .*//')
# From the shared-library scan, and the ones it cannot see.
for p in libqt6widgets6 libqt6printsupport6 libqt6network6 libfbclient2 libzip4 libc6 \
  firebird3.0-utils firebird3.0-server-core fonts-dejavu-core adduser; do
  grep -qxF "$p" <<<"$zalezy" || blad "Depends lacks $p: $(pole Depends)"
done
dpkg-deb --ctrl-tarfile "$deb" | tar -t | sort | tr '\n' ' ' | grep -qx '\./control \./md5sums \./postinst \./postrm ' ||
  blad "control files: $(dpkg-deb --ctrl-tarfile "$deb" | tar -t | tr '\n' ' ')"

# lintian: no error, and no warning other than those README.md lists.
lintian --fail-on error,warning --suppress-tags-from-file "$src/packaging/lintian-kept" \
  --tag-display-limit 0 "$deb" >"$tmp/lintian" 2>&1 || { cat "$tmp/lintian" >&2; blad "lintian"; }

# ------------------------------------------------------- unpacked package
root=$tmp/root
dpkg-deb -x "$deb" "$root"
desktop-file-validate "$root/usr/share/applications/trelix.desktop" || blad "desktop entry"
appstreamcli validate --no-net "$root/usr/share/metainfo/pl.velgora.trelix.metainfo.xml" >"$tmp/as" 2>&1 ||
  { cat "$tmp/as" >&2; blad "metainfo"; }
for s in DIM.html KontrP.html; do
  cmp -s "$root/usr/lib/trelix/$s" "$src/src/print/templates/$s" || blad "template $s beside the program"
done
if ldd "$root/usr/lib/trelix/trelix" "$root/usr/lib/trelix/libTrelix01.so" | grep 'not found' >&2; then
  blad "libraries not found"
fi
if ! grep -q 'Podręcznik użytkownika' "$root/usr/share/doc/trelix/podrecznik.html" ||
  ! grep -q 'src="data:image/png;base64,' "$root/usr/share/doc/trelix/podrecznik.html"; then
  blad "the manual has no title or no pictures"
fi
grep -q 'Exec=xdg-open /usr/share/doc/trelix/podrecznik.html' "$root/usr/share/applications/trelix.desktop" ||
  blad "the desktop entry does not open the manual"

# The program from the unpacked root, as installed: the settings name its
# folder and a database; the common folder holds Trelix.ini.
# uruchom NAME DATABASE: starts it and logs in as ADMIN.
uruchom() {
  local w=$tmp/$1
  mkdir -p "$w/xdg/Velgora" "$w/ProgramData/Trelix" "$w/tmp" "$w/lock"
  mkdir -m 700 "$w/runtime"
  printf '[General]\nPath=%s/usr/lib/trelix/\nDataPath=%s\n' "$root" "$2" >"$w/xdg/Velgora/Trelix.conf"
  printf '[opcje]\nUrlVel=127.0.0.1:1\n' >"$w/ProgramData/Trelix/Trelix.ini"
  local rc=0
  env QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$w/runtime" XDG_CONFIG_DIRS="$w/xdg" \
    ALLUSERSPROFILE="$w/ProgramData" TEMP="$w/tmp" FIREBIRD_LOCK="$w/lock" \
    TRELIX_ZALOGUJ=ADMIN:admin LD_PRELOAD="$zaloguj" \
    timeout -s KILL 120 "$root/usr/bin/trelix" >"$w/out" 2>"$w/err" || rc=$?
  if [[ $rc != 0 || $(cat "$w/out") != zalogowano ]]; then
    blad "$1: exit status $rc, output: $(cat "$w/out"); errors: $(cat "$w/err")"
  fi
}
cp "$root/usr/share/trelix/trelix.fdb" "$tmp/dostarczona.fdb"
uruchom dostarczona "$tmp/dostarczona.fdb"
# A database of the previous version is upgraded by the library beside the
# program (nothing else on the library search path has it).
FIREBIRD_LOCK=$tmp/dostarczona/lock "$starabaza" "$tmp/stara.fdb" --wersja 2401 \
  --z "$root/usr/share/trelix/trelix.fdb" >"$tmp/stara.log" 2>&1 || { cat "$tmp/stara.log" >&2; exit 1; }
uruchom stara "$tmp/stara.fdb"

# ------------------------------------------------------ real installation
if [[ ${TRELIX_TEST_INSTALL:-0} == 1 ]]; then
  bash "$src/tests/pakiet/instalacja.sh" "$deb" "$zaloguj" || blad "installation (instalacja.sh)"
fi

if ((bledy > 0)); then
  echo "test_pakiet: $bledy check(s) failed" >&2
  exit 1
fi
echo "test_pakiet: $deb checked"
