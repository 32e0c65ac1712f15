# Reads the README's tables that other files are made from: the table of
# environment variables (the manual page's ENVIRONMENT) and the usage line
# and table of options (--help, the manual page's SYNOPSIS and OPTIONS), so
# each is written once. A README without them stops the build.

# The two cells of each row of the two-column table under "## SECTION" whose
# header starts with HEADER: lists in KEYS_VAR and TEXTS_VAR (markdown, with
# "<semicolon>" for a semicolon).
function(read_table readme section header keys_var texts_var)
  file(READ "${readme}" text)
  string(REPLACE ";" "<semicolon>" text "${text}")
  string(REPLACE "\n" ";" lines "${text}")
  set(in_section FALSE)
  set(keys "")
  set(texts "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^## ")
      if(line MATCHES "^## ${section}")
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
    if(inner MATCHES "^[ \t]*${header}[ \t]*\\|" OR inner MATCHES "^[-| :]+$")
      continue()
    endif()
    if(NOT inner MATCHES "^([^|]*)\\|(.*)$")
      continue()
    endif()
    string(STRIP "${CMAKE_MATCH_1}" key)
    string(STRIP "${CMAKE_MATCH_2}" meaning)
    if(NOT key MATCHES "`[^`]+`")
      message(FATAL_ERROR "${readme}: a row of the table under \"## ${section}\" names nothing in code: ${line}")
    endif()
    list(APPEND keys "${key}")
    list(APPEND texts "${meaning}")
  endforeach()
  if(NOT keys)
    message(FATAL_ERROR "${readme} has no table headed \"${header}\" under \"## ${section}\"")
  endif()
  set(${keys_var} "${keys}" PARENT_SCOPE)
  set(${texts_var} "${texts}" PARENT_SCOPE)
endfunction()

# The usage line, "Usage: `...`", in USAGE_SYNOPSIS, and the table of
# options in USAGE_TAGS and USAGE_TEXTS, from "## Using it".
function(read_usage readme)
  file(STRINGS "${readme}" lines REGEX "^Usage: `[^`]+`")
  if(NOT lines MATCHES "^Usage: `([^`]+)`")
    message(FATAL_ERROR "${readme} has no \"Usage: `...`\" line")
  endif()
  set(USAGE_SYNOPSIS "${CMAKE_MATCH_1}" PARENT_SCOPE)
  read_table("${readme}" "Using it" "Option" tags texts)
  set(USAGE_TAGS "${tags}" PARENT_SCOPE)
  set(USAGE_TEXTS "${texts}" PARENT_SCOPE)
endfunction()

# A cell as plain text: no code marks, links by their text, no emphasis
# (a semicolon stays "<semicolon>").
function(cell_to_text cell out)
  string(REPLACE "`" "" t "${cell}")
  string(REGEX REPLACE "\\[([^]]*)\\]\\([^)]*\\)" "\\1" t "${t}")
  string(REGEX REPLACE "\\*\\*([^*]+)\\*\\*" "\\1" t "${t}")
  string(REGEX REPLACE "\\*([^*]+)\\*" "\\1" t "${t}")
  set(${out} "${t}" PARENT_SCOPE)
endfunction()
