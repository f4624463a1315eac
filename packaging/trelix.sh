#!/bin/sh
# /usr/bin/trelix: starts the program for any member of the group "trelix".
# - Files the program writes in the shared folder /var/lib/trelix (the
#   settings file Trelix.ini, a restored database, a backup's copy) stay
#   writable for the group: umask 002 (the folder is setgid "trelix").
# - Every program on this machine that opens the database with the embedded
#   engine (this program, and gbak and gfix started by its backup) must use
#   one lock folder, or two of them could write the file at once: the
#   group's /var/lib/trelix/lock, unless FIREBIRD_LOCK names another.
umask 002
if [ -z "${FIREBIRD_LOCK:-}" ] && [ -d /var/lib/trelix/lock ]; then
	FIREBIRD_LOCK=/var/lib/trelix/lock
	export FIREBIRD_LOCK
fi
# The program itself lives beside its migration library and print templates.
dir=$(dirname "$(readlink -f "$0")")
exec "$dir/../lib/trelix/trelix" "$@"
