# SPDX-License-Identifier: AGPL-3.0-or-later
# cmake -DFILE=<path> -P RecordFile.cmake
# Writes FILE's size and SHA-256 to FILE.record (read by platform/FileRecord),
# whole or not at all: a half-written record must not vouch for anything.
if(NOT FILE OR NOT EXISTS "${FILE}")
  message(FATAL_ERROR "RecordFile.cmake: no file '${FILE}'")
endif()
file(SIZE "${FILE}" size)
file(SHA256 "${FILE}" sum)
file(WRITE "${FILE}.record.part" "${size} ${sum}\n")
file(RENAME "${FILE}.record.part" "${FILE}.record")
