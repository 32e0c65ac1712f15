# The package's changelog (debian/changelog) is where the version is kept:
# the program's version resource, the packages and the AppStream release
# list all take theirs from it.
#
#   clockwell_changelog(FILE VERSION_VAR RELEASES_VAR)
#     VERSION_VAR: the newest entry's upstream version (no epoch, no Debian
#     revision); RELEASES_VAR: the <release> elements of the AppStream data,
#     one per upstream version, newest first, each dated by the first entry
#     of that version (later ones change only the packaging).
#
# As a script, for trying a changelog out:
#   cmake -DCHANGELOG=debian/changelog -P cmake/changelog.cmake

function(clockwell_changelog file version_var releases_var)
  if(NOT EXISTS "${file}")
    message(FATAL_ERROR "no changelog ${file}")
  endif()
  file(STRINGS "${file}" lines REGEX "^([a-z0-9]| -- )")
  set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
  set(version "")
  set(seen "")
  set(entry "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^[a-z0-9][a-z0-9.+-]* \\(([^)]+)\\) ")
      # An entry's heading: the version without epoch and Debian revision.
      set(full "${CMAKE_MATCH_1}")
      string(REGEX REPLACE "^[0-9]+:" "" upstream "${full}")
      string(REGEX REPLACE "-[^-]*$" "" upstream "${upstream}")
      if(NOT upstream MATCHES "^[0-9]+(\\.[0-9]+)*$")
        message(FATAL_ERROR "${file}: version ${full} is not numbers and dots (the program's version resource takes it)")
      endif()
      if(version STREQUAL "")
        set(version "${upstream}")
      endif()
      set(entry "${upstream}")
    elseif(line MATCHES "^ -- .*>  [A-Z][a-z][a-z], ([0-9]+) ([A-Z][a-z][a-z]) ([0-9][0-9][0-9][0-9]) ")
      # The trailer: the entry's date.
      set(day "${CMAKE_MATCH_1}")
      set(year "${CMAKE_MATCH_3}")
      list(FIND months "${CMAKE_MATCH_2}" month)
      if(month LESS 0 OR entry STREQUAL "")
        message(FATAL_ERROR "${file}: a trailer without its heading, or an unknown month: ${line}")
      endif()
      math(EXPR month "${month} + 1")
      if(month LESS 10)
        set(month "0${month}")
      endif()
      string(LENGTH "${day}" n)
      if(n EQUAL 1)
        set(day "0${day}")
      endif()
      string(MAKE_C_IDENTIFIER "${entry}" key)
      list(FIND seen "${entry}" found)
      if(found EQUAL -1)
        list(APPEND seen "${entry}")
      endif()
      # Entries run newest first: the last date seen is the version's first.
      set(date_${key} "${year}-${month}-${day}")
      set(entry "")
    elseif(line MATCHES "^ -- ")
      message(FATAL_ERROR "${file}: a trailer without a date: ${line}")
    endif()
  endforeach()
  set(releases "")
  foreach(v IN LISTS seen)
    string(MAKE_C_IDENTIFIER "${v}" key)
    string(APPEND releases "    <release version=\"${v}\" date=\"${date_${key}}\"/>\n")
  endforeach()
  if(version STREQUAL "" OR releases STREQUAL "")
    message(FATAL_ERROR "${file} holds no complete entry")
  endif()
  string(REGEX REPLACE "\n$" "" releases "${releases}")
  set(${version_var} "${version}" PARENT_SCOPE)
  set(${releases_var} "${releases}" PARENT_SCOPE)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE AND DEFINED CHANGELOG)
  clockwell_changelog("${CHANGELOG}" version releases)
  message("${version}\n${releases}")
endif()
