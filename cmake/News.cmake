# The release notes (NEWS) are the one source of every release's version, date and items:
# each release a line "rootfind VERSION, YYYY-MM-DD", newest first, each item a line starting
# "  * " with its continuation lines indented by four. The Debian changelog and the RPM's
# %changelog are written from them, and the latest release's date, at noon UTC (the same day in
# nearly every time zone), is the date of the packages' files (SOURCE_DATE_EPOCH).

set(rootfind_days_of_week Sun Mon Tue Wed Thu Fri Sat)
set(rootfind_months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)

# rootfindDate(Y M D): rootfind_epoch (noon UTC of that day, in seconds since 1970) and
# rootfind_day_of_week and rootfind_month, the English abbreviations of the changelogs.
function(rootfindDate year month day)
  # Days since 1970-01-01 of the proleptic Gregorian calendar, each year taken from March on
  # so that a leap day is the last day of its year.
  math(EXPR y "${year}")
  math(EXPR m "${month}")
  math(EXPR d "${day}")
  if(m LESS 1 OR m GREATER 12 OR d LESS 1 OR d GREATER 31)
    message(FATAL_ERROR "NEWS: no such date: ${year}-${month}-${day}")
  endif()
  if(m LESS_EQUAL 2)
    math(EXPR y "${y} - 1")
    math(EXPR shifted "${m} + 9")
  else()
    math(EXPR shifted "${m} - 3")
  endif()
  math(EXPR era "${y} / 400")
  math(EXPR year_of_era "${y} - ${era} * 400")
  math(EXPR day_of_year "(153 * ${shifted} + 2) / 5 + ${d} - 1")
  math(EXPR day_of_era "${year_of_era} * 365 + ${year_of_era} / 4 - ${year_of_era} / 100 + ${day_of_year}")
  math(EXPR days "${era} * 146097 + ${day_of_era} - 719468")
  math(EXPR epoch "${days} * 86400 + 43200")
  math(EXPR weekday "(${days} + 4) % 7")  # 1970-01-01 was a Thursday
  math(EXPR month_index "${m} - 1")
  list(GET rootfind_days_of_week ${weekday} name)
  set(rootfind_day_of_week ${name} PARENT_SCOPE)
  list(GET rootfind_months ${month_index} name)
  set(rootfind_month ${name} PARENT_SCOPE)
  set(rootfind_epoch ${epoch} PARENT_SCOPE)
endfunction()

# rootfindReadNews(FILE VERSION MAINTAINER): the latest release's rootfind_release_date
# (YYYY-MM-DD) and rootfind_release_epoch, and the whole history as rootfind_debian_changelog
# and rootfind_rpm_changelog, each entry signed by MAINTAINER. A latest release that is not
# VERSION, a line that is neither a release nor an item, a release without items and a release
# dated after a newer one stop the build.
function(rootfindReadNews news expected_version maintainer)
  file(STRINGS ${news} lines)
  set(debian "")
  set(rpm "")
  set(latest "")
  set(entry_version "")
  set(entry "")
  set(newer_epoch "")
  # The release read so far, added to both changelogs.
  macro(rootfindEndEntry)
    if(entry_version)
      if(entry STREQUAL "")
        message(FATAL_ERROR "NEWS: release ${entry_version} has no items")
      endif()
      string(APPEND debian "rootfind (${entry_version}) unstable; urgency=medium\n\n"
        "${entry}\n -- ${maintainer}  ${entry_debian_date}\n\n")
      string(REGEX REPLACE "(^|\n)  \\* " "\\1- " rpm_items "${entry}")
      string(REGEX REPLACE "(^|\n)    " "\\1  " rpm_items "${rpm_items}")
      string(APPEND rpm "* ${entry_rpm_date} ${maintainer} - ${entry_version}-1\n${rpm_items}\n")
    endif()
  endmacro()
  foreach(line IN LISTS lines)
    if(line MATCHES "^rootfind ([0-9]+\\.[0-9]+\\.[0-9]+), ([0-9][0-9][0-9][0-9])-([0-9][0-9])-([0-9][0-9])$")
      set(version ${CMAKE_MATCH_1})
      set(year ${CMAKE_MATCH_2})
      set(month ${CMAKE_MATCH_3})
      set(day ${CMAKE_MATCH_4})
      rootfindEndEntry()
      rootfindDate(${year} ${month} ${day})
      if(newer_epoch AND rootfind_epoch GREATER newer_epoch)
        message(FATAL_ERROR "NEWS: release ${version} is dated after the newer one above it")
      endif()
      set(newer_epoch ${rootfind_epoch})
      set(entry_version ${version})
      set(entry "")
      set(entry_debian_date "${rootfind_day_of_week}, ${day} ${rootfind_month} ${year} 12:00:00 +0000")
      set(entry_rpm_date "${rootfind_day_of_week} ${rootfind_month} ${day} ${year}")
      if(latest STREQUAL "")
        set(latest ${version})
        set(rootfind_release_date ${year}-${month}-${day} PARENT_SCOPE)
        set(rootfind_release_epoch ${rootfind_epoch} PARENT_SCOPE)
      endif()
    elseif(entry_version AND line MATCHES "^(  \\* |    )[^ ]")
      string(APPEND entry "${line}\n")
    elseif(entry_version AND NOT line STREQUAL "")
      message(FATAL_ERROR "NEWS: not an item of release ${entry_version}: \"${line}\"")
    endif()
  endforeach()
  rootfindEndEntry()
  if(NOT latest STREQUAL expected_version)
    message(FATAL_ERROR "NEWS: the latest release is \"${latest}\", not the version being built, ${expected_version}")
  endif()
  string(STRIP "${debian}" debian)
  string(STRIP "${rpm}" rpm)
  set(rootfind_debian_changelog "${debian}\n" PARENT_SCOPE)
  set(rootfind_rpm_changelog "${rpm}\n" PARENT_SCOPE)
endfunction()
