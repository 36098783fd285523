#!/bin/sh
# with-source-date.sh SOURCE_DIR COMMAND [ARGUMENT...]
#
# Runs the command in UTC with SOURCE_DATE_EPOCH, unless the environment sets
# it already, at the time of the source tree's last commit: the time stamp
# that the Windows build's tools then write everywhere (the linker: the PE
# header's time stamp and so its check sum, the export directory's time
# stamp; CPack: the zip's entries; makensis), so that one commit makes the
# same bytes whenever and wherever it is built.
source_dir=$1
shift
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  SOURCE_DATE_EPOCH=$(git -C "$source_dir" log -1 --format=%ct 2>/dev/null) || SOURCE_DATE_EPOCH=
  if [ -n "$SOURCE_DATE_EPOCH" ]; then
    export SOURCE_DATE_EPOCH
  else
    unset SOURCE_DATE_EPOCH
    echo "with-source-date.sh: $source_dir has no commit to take time stamps from; they are the build's" >&2
  fi
fi
TZ=UTC
export TZ
exec "$@"
