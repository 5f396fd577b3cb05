# cmake -DROOTFIND_CMAKE_DIR=... -DFIXTURES=... [-DCASE=name] -P NewsTest.cmake
# Without CASE: dates to SOURCE_DATE_EPOCH and days of the week, and a NEWS of two releases to
# both changelogs. With CASE: reads fixtures/CASE as NEWS of version 1.2.0 (it is to fail).
include(${ROOTFIND_CMAKE_DIR}/News.cmake)
set(maintainer "A B <a@b.invalid>")
if(DEFINED CASE)
  rootfindReadNews(${FIXTURES}/${CASE} 1.2.0 "${maintainer}")
  return()
endif()

set(failures 0)
function(expectEqual what actual expected)
  if(NOT actual STREQUAL expected)
    message(SEND_ERROR "${what}:\n  got      \"${actual}\"\n  expected \"${expected}\"")
  endif()
endfunction()

# Leap days of a year divisible by 400, the day after one, a century that has none, a day
# before 2000.
foreach(case "1970 01 01 43200 Thu Jan" "2000 02 29 951825600 Tue Feb"
    "2000 03 01 951912000 Wed Mar" "2100 02 28 4107499200 Sun Feb"
    "2100 03 01 4107585600 Mon Mar" "1999 12 31 946641600 Fri Dec"
    "2026 12 22 1797940800 Tue Dec")
  string(REPLACE " " ";" c "${case}")
  list(GET c 0 y)
  list(GET c 1 m)
  list(GET c 2 d)
  list(GET c 3 epoch)
  list(GET c 4 weekday)
  list(GET c 5 month)
  rootfindDate(${y} ${m} ${d})
  expectEqual("${y}-${m}-${d}" "${rootfind_epoch} ${rootfind_day_of_week} ${rootfind_month}"
    "${epoch} ${weekday} ${month}")
endforeach()

rootfindReadNews(${FIXTURES}/two-releases 1.2.0 "${maintainer}")
expectEqual("release date" "${rootfind_release_date} ${rootfind_release_epoch}" "2100-03-01 4107585600")
expectEqual("Debian changelog" "${rootfind_debian_changelog}" "rootfind (1.2.0) unstable; urgency=medium

  * A change with a long text that goes on to a second line, as items
    do.
  * Another.

 -- A B <a@b.invalid>  Mon, 01 Mar 2100 12:00:00 +0000

rootfind (1.1.0) unstable; urgency=medium

  * The first.

 -- A B <a@b.invalid>  Tue, 29 Feb 2000 12:00:00 +0000
")
expectEqual("RPM changelog" "${rootfind_rpm_changelog}" "* Mon Mar 01 2100 A B <a@b.invalid> - 1.2.0-1
- A change with a long text that goes on to a second line, as items
  do.
- Another.

* Tue Feb 29 2000 A B <a@b.invalid> - 1.1.0-1
- The first.
")
