# Where an installation puts each part, relative to its prefix, and the
# relative paths between them. Everything that finds another installed
# part goes through these relative paths (RUNPATH $ORIGIN entries, the
# host's add-on folder), so a prefix moved as a whole still works and no
# installed file names the build tree.
#
#   bin/                     be-tracker, quelldrop
#   lib/quelldrop/           libbe.so, private to the package
#   lib/be/add-ons/Tracker/  the add-on Quelldrop
#   share/...                actions, man page, README and LICENSE
#
# The private folders are lib/, not the multiarch LIBDIR: nothing outside
# the package links to them, and the manual and the README can name them.

include_guard(GLOBAL)
# Everything installed belongs to the command-line tool's package unless
# it names another component (the file managers' extensions do).
set(CMAKE_INSTALL_DEFAULT_COMPONENT_NAME tool)
# The documents go to share/doc/quelldrop, in lower case like the package.
set(CMAKE_INSTALL_DOCDIR share/doc/quelldrop CACHE PATH
    "Documentation root (DATAROOTDIR/doc/quelldrop)")
include(GNUInstallDirs)

set(QD_PRIVATE_LIBDIR lib/quelldrop)
set(QD_ADDON_DIR lib/be/add-ons/Tracker)

# qd_relative_dir(OUT FROM TO): TO seen from FROM, both under the prefix.
function(qd_relative_dir out from to)
  file(RELATIVE_PATH rel /prefix/${from} /prefix/${to})
  set(${out} ${rel} PARENT_SCOPE)
endfunction()
qd_relative_dir(QD_ADDON_DIR_FROM_BIN ${CMAKE_INSTALL_BINDIR} ${QD_ADDON_DIR})
qd_relative_dir(QD_PRIVATE_LIBDIR_FROM_BIN ${CMAKE_INSTALL_BINDIR}
                ${QD_PRIVATE_LIBDIR})
qd_relative_dir(QD_PRIVATE_LIBDIR_FROM_ADDON ${QD_ADDON_DIR}
                ${QD_PRIVATE_LIBDIR})

# qd_add_install_test(NAME SOURCES...): a test binary that installs this
# build into a folder of its own (InstalledBuild.h) and looks at the
# result; it knows the layout above through definitions.
function(qd_add_install_test name)
  qd_add_test(${name} SOURCES ${ARGN})
  add_dependencies(${name} be be-tracker Quelldrop)
  target_compile_definitions(${name} PRIVATE
    QD_BINDIR="${CMAKE_INSTALL_BINDIR}"
    QD_DATADIR="${CMAKE_INSTALL_DATADIR}" QD_MANDIR="${CMAKE_INSTALL_MANDIR}"
    QD_DOCDIR="${CMAKE_INSTALL_DOCDIR}" QD_ADDON_DIR="${QD_ADDON_DIR}"
    QD_PRIVATE_LIBDIR="${QD_PRIVATE_LIBDIR}"
    QD_REPO_DIR="${CMAKE_SOURCE_DIR}" QD_BINARY_DIR="${CMAKE_BINARY_DIR}")
endfunction()

# qd_set_runpath(TARGET DESTINATION BUILD INSTALL): TARGET runs from the
# build tree with the RUNPATH BUILD, and its copy installed in DESTINATION
# gets INSTALL, in which ${CMAKE_INSTALL_PREFIX} is read at install time
# (--prefix, a package's staging). The loader takes an empty entry for the
# current folder, so the room the install step needs for the longer path
# is made without one: the linker writes BUILD followed by slashes (which
# the loader strips from an entry), the build step cuts them off again,
# and their bytes stay behind the string as padding the rewrite may fill.
set(QD_CHANGE_RUNPATH ${CMAKE_CURRENT_LIST_DIR}/ChangeRunpath.cmake)
function(qd_set_runpath target destination build install)
  string(REPEAT "/" 1024 room)
  set_target_properties(${target} PROPERTIES
    BUILD_WITH_INSTALL_RPATH ON INSTALL_RPATH "${build}${room}")
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} "-DFILE=$<TARGET_FILE:${target}>"
            "-DOLD=${build}${room}" "-DNEW=${build}" -P ${QD_CHANGE_RUNPATH}
    VERBATIM)
  install(CODE "file(RPATH_CHANGE
    FILE \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${destination}/$<TARGET_FILE_NAME:${target}>\"
    OLD_RPATH [[${build}]] NEW_RPATH \"${install}\")")
endfunction()
