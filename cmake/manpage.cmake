# Makes the manual page from its template: its ENVIRONMENT section from the
# README's table of environment variables, its SYNOPSIS and OPTIONS from the
# README's usage line and table of options (as --help is), so they never
# disagree.
#   cmake -DTEMPLATE=... -DREADME=... -DOUT=veskorn.1 -DVERSION=... -DPRIVATE_DIR=...
#         -DBIN_DIR=... -DDOC_DIR=... -DEXAMPLES_DIR=... -P manpage.cmake
# A README without that table stops the build instead of leaving the section
# empty.

# One markdown table cell as roff text.
function(cell_to_roff text out)
  string(STRIP "${text}" t)
  string(REPLACE "\\" "\\e" t "${t}")
  # A link to a file of the project names the installed file; others keep
  # their text.
  string(REGEX REPLACE "\\[([^]]*)\\]\\(([^:)]*)\\)" "\\\\fI${DOC_DIR}/\\2\\\\fR" t "${t}")
  string(REGEX REPLACE "\\[([^]]*)\\]\\([^)]*\\)" "\\1" t "${t}")
  # Code in bold, its hyphens as minus signs; emphasis in italics.
  set(done "")
  while(t MATCHES "^([^`]*)`([^`]*)`(.*)$")
    set(before "${CMAKE_MATCH_1}")
    set(code "${CMAKE_MATCH_2}")
    set(t "${CMAKE_MATCH_3}")
    string(REPLACE "-" "\\-" code "${code}")
    string(APPEND done "${before}\\fB${code}\\fR")
  endwhile()
  string(APPEND done "${t}")
  string(REGEX REPLACE "\\*\\*([^*]+)\\*\\*" "\\\\fB\\1\\\\fR" done "${done}")
  string(REGEX REPLACE "\\*([^*]+)\\*" "\\\\fI\\1\\\\fR" done "${done}")
  # A control character at the start of a line would be read as a request.
  if(done MATCHES "^[.']")
    set(done "\\&${done}")
  endif()
  set(${out} "${done}" PARENT_SCOPE)
endfunction()

include(${CMAKE_CURRENT_LIST_DIR}/readme-tables.cmake)

read_table("${README}" "Environment" "Variable" names meanings)
set(environment "")
list(LENGTH names rows)
math(EXPR last "${rows} - 1")
foreach(i RANGE ${last})
  list(GET names ${i} row_names)
  list(GET meanings ${i} meaning)
  cell_to_roff("${meaning}" meaning)
  # One tag line for each variable of the row.
  string(REGEX MATCHALL "`[^`]+`" vars "${row_names}")
  set(request ".TP")
  foreach(var IN LISTS vars)
    string(REPLACE "`" "" var "${var}")
    string(APPEND environment "${request}\n.B ${var}\n")
    set(request ".TQ")
  endforeach()
  string(APPEND environment "${meaning}\n")
endforeach()
string(REPLACE "<semicolon>" ";" environment "${environment}")
string(REGEX REPLACE "\n$" "" ENVIRONMENT "${environment}")

# SYNOPSIS and OPTIONS: option names in bold, their values and the other
# words in capitals in italics.
function(usage_to_roff text out)
  string(REPLACE "\\" "\\e" t "${text}")
  string(REPLACE "-" "\\-" t "${t}")
  string(REGEX REPLACE "(^|[^A-Za-z])([A-Z][A-Z]+)" "\\1\\\\fI\\2\\\\fR" t "${t}")
  set(${out} "${t}" PARENT_SCOPE)
endfunction()
read_usage("${README}")
if(NOT USAGE_SYNOPSIS MATCHES "^veskorn (.*)$")
  message(FATAL_ERROR "${README}: the usage line does not start with veskorn")
endif()
usage_to_roff("${CMAKE_MATCH_1}" rest)
set(SYNOPSIS ".B veskorn\n${rest}")
set(options "")
list(LENGTH USAGE_TAGS rows)
math(EXPR last "${rows} - 1")
foreach(i RANGE ${last})
  list(GET USAGE_TAGS ${i} tag)
  list(GET USAGE_TEXTS ${i} meaning)
  # Each `-x VALUE` of the tag cell: the option in bold, the value in italics.
  string(REGEX MATCHALL "`[^`]+`" forms "${tag}")
  set(tagline "")
  foreach(form IN LISTS forms)
    string(REPLACE "`" "" form "${form}")
    string(REGEX MATCH "^[^ ]+" name "${form}")
    string(LENGTH "${name}" n)
    string(SUBSTRING "${form}" ${n} -1 value)
    string(REPLACE "-" "\\-" name "${name}")
    if(NOT tagline STREQUAL "")
      string(APPEND tagline ", ")
    endif()
    string(APPEND tagline "\\fB${name}\\fR")
    if(NOT value STREQUAL "")
      string(STRIP "${value}" value)
      string(APPEND tagline " \\fI${value}\\fR")
    endif()
  endforeach()
  cell_to_roff("${meaning}" meaning)
  string(APPEND options ".TP\n${tagline}\n${meaning}\n")
endforeach()
string(REPLACE "<semicolon>" ";" options "${options}")
string(REGEX REPLACE "\n$" "" OPTIONS "${options}")

# The example files as they are, in a no-fill block.
foreach(example CRON:clockwell-cron SERVICE:clockwell.service TIMER:clockwell.timer)
  string(REPLACE ":" ";" example "${example}")
  list(GET example 0 name)
  list(GET example 1 file)
  file(READ "${EXAMPLES_DIR}/${file}" text)
  string(REPLACE "\\" "\\e" text "${text}")
  string(REPLACE "-" "\\-" text "${text}")
  string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" text "${text}")
  string(REGEX REPLACE "\n$" "" ${name}_EXAMPLE "${text}")
endforeach()

configure_file("${TEMPLATE}" "${OUT}" @ONLY)

