#!/bin/sh
# The demo's "updater": the stand-in serves it as /updattx.exe and the
# program starts it when it ends after downloading it. A real updater would
# replace the program; this one only says that it ran.
echo "Trelix: przykładowa aktualizacja programu została uruchomiona ($(date))." >&2
exit 0
