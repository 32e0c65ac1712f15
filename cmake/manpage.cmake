# Makes the manual page from its template, its ENVIRONMENT section from the
# README's table of environment variables, so the two never disagree.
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

file(READ "${README}" readme)
string(REPLACE ";" "<semicolon>" readme "${readme}")
string(REPLACE "\n" ";" lines "${readme}")

set(in_section FALSE)
set(environment "")
set(rows 0)
foreach(line IN LISTS lines)
  if(line MATCHES "^## ")
    if(line MATCHES "^## Environment")
      set(in_section TRUE)
    else()
      set(in_section FALSE)
    endif()
    continue()
  endif()
  if(NOT in_section OR NOT line MATCHES "^\\|(.*)\\|[ \t]*$")
    continue()
  endif()
  set(inner "${CMAKE_MATCH_1}")
  # The header and its rule.
  if(inner MATCHES "^[ \t]*Variable[ \t]*\\|" OR inner MATCHES "^[-| :]+$")
    continue()
  endif()
  if(NOT inner MATCHES "^([^|]*)\\|(.*)$")
    continue()
  endif()
  set(names "${CMAKE_MATCH_1}")
  cell_to_roff("${CMAKE_MATCH_2}" meaning)
  # One tag line for each variable of the row.
  string(REGEX MATCHALL "`[^`]+`" vars "${names}")
  if(NOT vars)
    message(FATAL_ERROR "${README}: a row of the environment table names no variable: ${line}")
  endif()
  set(request ".TP")
  foreach(var IN LISTS vars)
    string(REPLACE "`" "" var "${var}")
    string(APPEND environment "${request}\n.B ${var}\n")
    set(request ".TQ")
  endforeach()
  string(APPEND environment "${meaning}\n")
  math(EXPR rows "${rows} + 1")
endforeach()
if(rows EQUAL 0)
  message(FATAL_ERROR "${README} has no table of environment variables under \"## Environment\"")
endif()
string(REPLACE "<semicolon>" ";" environment "${environment}")
string(REGEX REPLACE "\n$" "" ENVIRONMENT "${environment}")

# The example files as they are, in a no-fill block.
foreach(example CRON:clockwell.cron SERVICE:clockwell.service TIMER:clockwell.timer)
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

