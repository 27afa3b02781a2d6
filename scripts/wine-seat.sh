#!/bin/sh
# wine-seat.sh SEAT COMMAND [ARGUMENT...]: runs COMMAND on a Wine seat that scripts/test.sh or
# scripts/wine-test.sh started (a display and a prefix of its own, KELVANE_WINE_SEATS/SEAT.env).
# Without such a seat, COMMAND runs in the environment it was given.
seat=$1
shift
if [ -n "${KELVANE_WINE_SEATS:-}" ] && [ -f "$KELVANE_WINE_SEATS/$seat.env" ]; then
  . "$KELVANE_WINE_SEATS/$seat.env"
fi
exec "$@"
