# Installation and the quick Debian package (cpack -G DEB); the Debian
# source package in debian/ installs through this too, then splits the
# tree into its two packages.
#
# The program finds its display module and its help file beside its real
# executable (/proc/self/exe), so all three live in a private directory and
# the command on the PATH is a relative symlink to the executable there:
#
#   bin/veskorn -> ../libexec/clockwell/veskorn
#   libexec/clockwell/veskorn, veskorn-fltk.so, VESKORN.HLP
#
# libexec, not lib: the directory holds the executable, and nothing links
# against the module in it.
include(GNUInstallDirs)

# The version is the changelog's (the top CMakeLists.txt reads it).
set(CLOCKWELL_INSTALL_PRIVATEDIR "libexec/clockwell" CACHE STRING
    "The directory of the executable, its display module and its help file, under the prefix")
# A build directory configured before the move keeps the old default in
# its cache: move it along.
if(CLOCKWELL_INSTALL_PRIVATEDIR STREQUAL "lib/clockwell")
  set_property(CACHE CLOCKWELL_INSTALL_PRIVATEDIR PROPERTY VALUE "libexec/clockwell")
endif()
# The maintainer is the Debian package's.
file(STRINGS ${CMAKE_SOURCE_DIR}/debian/control maintainer_line REGEX "^Maintainer: ")
string(REGEX REPLACE "^Maintainer: *" "" maintainer "${maintainer_line}")
set(CLOCKWELL_MAINTAINER "${maintainer}" CACHE STRING "The package's maintainer, as Name <address>")
set(CLOCKWELL_APPSTREAM_ID "org.example.clockwell" CACHE STRING
    "The AppStream component id, a reverse domain name")

set(pkg_in ${CMAKE_SOURCE_DIR}/packaging)
set(pkg_out ${CMAKE_BINARY_DIR}/packaging)
file(MAKE_DIRECTORY ${pkg_out})
find_program(GZIP_PROGRAM gzip REQUIRED)
find_package(ZLIB REQUIRED)

foreach(dir CMAKE_INSTALL_BINDIR CLOCKWELL_INSTALL_PRIVATEDIR)
  if(IS_ABSOLUTE "${${dir}}")
    message(FATAL_ERROR "${dir} must be relative to the prefix: the command's link is relative")
  endif()
endforeach()
set(CLOCKWELL_FULL_PRIVATEDIR "${CMAKE_INSTALL_PREFIX}/${CLOCKWELL_INSTALL_PRIVATEDIR}")

# ---- the program ------------------------------------------------------------
install(TARGETS veskorn RUNTIME DESTINATION ${CLOCKWELL_INSTALL_PRIVATEDIR})
# A module is loaded, not run.
install(TARGETS veskorn-fltk LIBRARY DESTINATION ${CLOCKWELL_INSTALL_PRIVATEDIR}
        PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
install(FILES ${CMAKE_SOURCE_DIR}/help/VESKORN.HLP DESTINATION ${CLOCKWELL_INSTALL_PRIVATEDIR})

# The link is made here and installed as a link; relative, so it holds
# under DESTDIR, in the package and wherever the tree is moved.
file(RELATIVE_PATH link_target /${CMAKE_INSTALL_BINDIR} /${CLOCKWELL_INSTALL_PRIVATEDIR}/veskorn)
file(MAKE_DIRECTORY ${pkg_out}/bin)
file(CREATE_LINK ${link_target} ${pkg_out}/bin/veskorn SYMBOLIC)
install(FILES ${pkg_out}/bin/veskorn DESTINATION ${CMAKE_INSTALL_BINDIR})

# ---- the desktop --------------------------------------------------------------
install(FILES ${pkg_in}/clockwell.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)

# The icon is drawn from the program's own icon resource: 32x32 as it is,
# and larger renderings of the same pixels (48x48 is the smallest size
# desktops require).
add_executable(iconpng ${pkg_in}/iconpng.cpp)
target_link_libraries(iconpng PRIVATE veskorn_prog ZLIB::ZLIB)
set_target_properties(iconpng PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${pkg_out})
set(icon_files "")
foreach(size 32 48 64 128)
  set(png ${pkg_out}/icons/${size}x${size}/clockwell.png)
  add_custom_command(OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${pkg_out}/icons/${size}x${size}
    COMMAND iconpng ${size} ${png}
    DEPENDS iconpng
    COMMENT "Drawing the ${size}x${size} icon")
  install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
  list(APPEND icon_files ${png})
endforeach()

# Its release list is the changelog's.
configure_file(${pkg_in}/clockwell.metainfo.xml.in ${pkg_out}/${CLOCKWELL_APPSTREAM_ID}.metainfo.xml @ONLY)
install(FILES ${pkg_out}/${CLOCKWELL_APPSTREAM_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

file(GLOB clockwell_examples CONFIGURE_DEPENDS ${pkg_in}/examples/*)

# ---- the manual page ------------------------------------------------------------
# Made from its template, the README's environment table and the example
# files. It names the installed paths, so it is made again at install time
# for the prefix then in force (cpack installs into /usr, for one); the copy
# made at build time, for this build's prefix, checks the sources early.
set(man_args -DTEMPLATE=${pkg_in}/veskorn.1.in -DREADME=${CMAKE_SOURCE_DIR}/README.md
    -DVERSION=${CLOCKWELL_VERSION} -DEXAMPLES_DIR=${pkg_in}/examples)
add_custom_command(OUTPUT ${pkg_out}/veskorn.1
  COMMAND ${CMAKE_COMMAND} ${man_args} -DOUT=${pkg_out}/veskorn.1 -DPRIVATE_DIR=${CLOCKWELL_FULL_PRIVATEDIR}
          -DBIN_DIR=${CMAKE_INSTALL_FULL_BINDIR} -DDOC_DIR=${CMAKE_INSTALL_FULL_DOCDIR}
          -P ${CMAKE_SOURCE_DIR}/cmake/manpage.cmake
  DEPENDS ${pkg_in}/veskorn.1.in ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/cmake/manpage.cmake
          ${CMAKE_SOURCE_DIR}/cmake/readme-tables.cmake
          ${clockwell_examples}
  COMMENT "Making the manual page")

# Compressed, as Debian wants manual pages and changelogs.
function(clockwell_gzip in out)
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -DIN=${in} -DOUT=${out} -DGZIP=${GZIP_PROGRAM} -P ${CMAKE_SOURCE_DIR}/cmake/gzip.cmake
    DEPENDS ${in} ${CMAKE_SOURCE_DIR}/cmake/gzip.cmake)
endfunction()

function(clockwell_install_path var dir)
  if(IS_ABSOLUTE "${dir}")
    set(${var} "${dir}" PARENT_SCOPE)
  else()
    set(${var} "\${CMAKE_INSTALL_PREFIX}/${dir}" PARENT_SCOPE)
  endif()
endfunction()
clockwell_install_path(man_private "${CLOCKWELL_INSTALL_PRIVATEDIR}")
clockwell_install_path(man_bin "${CMAKE_INSTALL_BINDIR}")
clockwell_install_path(man_doc "${CMAKE_INSTALL_DOCDIR}")
clockwell_install_path(man_dest "${CMAKE_INSTALL_MANDIR}/man1")
set(man_staged ${pkg_out}/installed/veskorn.1)
set(man_args_text "")
foreach(arg IN LISTS man_args)
  string(APPEND man_args_text " \"${arg}\"")
endforeach()
install(CODE "
  execute_process(COMMAND \"${CMAKE_COMMAND}\" ${man_args_text} \"-DOUT=${man_staged}\"
                          \"-DPRIVATE_DIR=${man_private}\" \"-DBIN_DIR=${man_bin}\" \"-DDOC_DIR=${man_doc}\"
                          -P \"${CMAKE_SOURCE_DIR}/cmake/manpage.cmake\" RESULT_VARIABLE status)
  if(status EQUAL 0)
    execute_process(COMMAND \"${CMAKE_COMMAND}\" \"-DIN=${man_staged}\" \"-DOUT=${man_staged}.gz\"
                            \"-DGZIP=${GZIP_PROGRAM}\"
                            -P \"${CMAKE_SOURCE_DIR}/cmake/gzip.cmake\" RESULT_VARIABLE status)
  endif()
  if(NOT status EQUAL 0)
    message(FATAL_ERROR \"the manual page could not be made\")
  endif()
  file(INSTALL DESTINATION \"${man_dest}\" TYPE FILE FILES \"${man_staged}.gz\")
")

# ---- documentation --------------------------------------------------------------
# The copyright and the changelog are the Debian package's, as they are.
clockwell_gzip(${CMAKE_SOURCE_DIR}/debian/changelog ${pkg_out}/changelog.gz)
file(GLOB clockwell_docs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/docs/*.md)
install(FILES ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/debian/copyright ${pkg_out}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${clockwell_docs} DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs)
install(FILES ${clockwell_examples} DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)

add_custom_target(clockwell-install-files ALL
  DEPENDS ${icon_files} ${pkg_out}/veskorn.1 ${pkg_out}/changelog.gz)

# ---- the quick Debian package (cpack -G DEB) ----------------------------------------
# One package with everything, for a local install; the distribution's
# packages are built from debian/ (see the README).
set(CPACK_PACKAGE_NAME clockwell)
set(CPACK_PACKAGE_VERSION ${CLOCKWELL_VERSION})
set(CPACK_PACKAGE_VENDOR "The Clockwell developers")
set(CPACK_PACKAGE_CONTACT ${CLOCKWELL_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "network time client by the Time Protocol (RFC 868)")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${CLOCKWELL_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The display module is a private plug-in, not a library for others.
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
# The extended description; CPack indents it and marks the blank line.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Clockwell asks a network time server for the current time by the Time
Protocol of RFC 868, over TCP or UDP, writes the course and result of each
query into the log that fills its window (the host it resolves and tries,
the protocol, the time received and how many seconds the computer's clock
differs) and, when asked to, sets the computer's clock from the answer.

Given a host on its command line it runs one query and exits, printing the
log on the terminal, which suits cron jobs and systemd timers. Setting the
clock needs root or CAP_SYS_TIME.")
include(CPack)
